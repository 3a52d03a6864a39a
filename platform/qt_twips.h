#pragma once

#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace quillet {

// Window geometry is designed in twips (1440 to the inch). The factors come from the screen's
// logical resolution, so a design holds its physical size at every resolution; at the usual
// 96 dots per inch 15 twips make one pixel.
struct TwipsPerPixel
{
    double x = 15.0;
    double y = 15.0;
};

TwipsPerPixel twipsPerPixel(const QScreen* screen);

// A rectangle given in twips, in pixels for the given factors.
QRect twipsToPixels(int left, int top, int width, int height, TwipsPerPixel tpp);

// Sizes `window` so that its outer size (frame and title bar included) is `outerPixels`
// (given in pixels of a 96-dpi design and converted through the screen's factors, as the
// program sizes its windows in twips) and centres it on its screen:
// left = (screen width - width) / 2, top = (screen height - height) / 2.
// The frame is only known once the window manager has framed the window, so this is applied
// again when the window is first shown (see OuterGeometryKeeper).
void setOuterGeometryCentred(QWidget* window, QSize outerPixels);

// Installs an event filter on `window` that re-applies setOuterGeometryCentred once the
// window manager has given the window its frame. The filter deletes itself after that.
void keepOuterGeometry(QWidget* window, QSize outerPixels);

} // namespace quillet
