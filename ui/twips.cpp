/*
 * Converts twips to pixels by a screen's logical resolution, falling back to 15 twips per pixel
 * without a screen or a positive resolution.
 */
#include "ui/twips.h"

#include <QScreen>
#include <cmath>

namespace quillet {

TwipsPerPixel twipsPerPixel(const QScreen* screen)
{
    if (!screen)
        return {};
    const double dpiX = screen->logicalDotsPerInchX();
    const double dpiY = screen->logicalDotsPerInchY();
    return {dpiX > 0 ? 1440.0 / dpiX : 15.0, dpiY > 0 ? 1440.0 / dpiY : 15.0};
}

QRect twipsToPixels(TwipsRect twips, TwipsPerPixel tpp)
{
    // Rounds to the nearest pixel: at 15, 100 twips become 7.
    auto px = [](int value, double factor) { return int(std::lround(value / factor)); };
    return QRect(px(twips.left, tpp.x), px(twips.top, tpp.y), px(twips.width, tpp.x),
                 px(twips.height, tpp.y));
}

} // namespace quillet
