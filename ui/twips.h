#pragma once

#include "platform/layout_table.h"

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
QRect twipsToPixels(TwipsRect twips, TwipsPerPixel tpp);

inline QSize toQSize(PixelSize size)
{
    return {size.width, size.height};
}

// Sizes `window` so that its outer size (frame and title bar included) is `outerPixels` and
// centres it on its screen: left = (screen width - width) / 2, top = (screen height - height) / 2.
// The design gives outer sizes in pixels and turns them into twips with the screen's factors
// only to turn them back into pixels with the same factors; Qt's logical pixels already are
// those pixels at every resolution and scale, so the size is used as it is.
// The frame is only known once the window manager has framed the window, so this is applied
// again when the window is first shown (see OuterGeometryKeeper).
void setOuterGeometryCentred(QWidget* window, QSize outerPixels);

// Installs an event filter on `window` that re-applies setOuterGeometryCentred once the
// window manager has given the window its frame, or changes it later; it lives as long as the
// window.
void keepOuterGeometry(QWidget* window, QSize outerPixels);

} // namespace quillet
