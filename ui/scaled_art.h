#pragma once

#include <QPixmap>
#include <QString>

namespace quillet {

// The windows' pictures are drawn for 100 % and, beside each `<name>.bmp`, again at one and a
// half and at twice the size as `<name>@1.5x.png` and `<name>@2x.png` (see tools/make_art.cpp).
//
// The picture at `path` (its 1x file) for a screen of device-pixel ratio `ratio`, sized in
// logical pixels as the 1x picture is, so it covers the same part of the window at any scale:
// - at a ratio of 1 or less, the 1x picture itself;
// - at 1.5 or 2, that variant, one of its pixels to each pixel of the screen;
// - between or beyond them, the nearest larger variant (the largest beyond 2), scaled smoothly
//   to the screen's pixels. A picture scaled down from more detail stays sharper than one
//   scaled up from less.
QPixmap scaledArt(const QString& path, qreal ratio);

// Makes `art` scaledArt(path, ratio) unless it already is the picture for `ratio`. For paint
// events: a window that moves to a screen of another scale repaints there, and then draws the
// picture for that screen; on the same screen it costs a comparison.
void keepScaledArt(QPixmap& art, const QString& path, qreal ratio);

} // namespace quillet
