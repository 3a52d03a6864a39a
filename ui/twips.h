#pragma once

#include "platform/layout_table.h"

#include <QRect>
#include <QSize>

class QScreen;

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

} // namespace quillet
