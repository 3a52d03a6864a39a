/*
 * Picks a picture file by device-pixel ratio, resizes it when no variant matches, and marks the
 * pixmap with that ratio. If the variant cannot be loaded, the file at `path` is used.
 * keepScaledArt() compares the mark to decide whether a held pixmap still fits.
 */
#include "ui/scaled_art.h"

#include <QImage>
#include <cmath>
#include <iterator>

namespace quillet {

namespace {

struct Variant
{
    qreal scale;
    const char* suffix;
};

constexpr Variant kVariants[] = {{1.5, "@1.5x.png"}, {2, "@2x.png"}};

// A ratio is what Qt computed from a scale factor or a resolution; 1.5 may arrive as
// 1.4999999.
bool sameRatio(qreal a, qreal b)
{
    return std::abs(a - b) < 1e-6;
}

} // namespace

QPixmap scaledArt(const QString& path, qreal ratio)
{
    if (ratio <= 1 || sameRatio(ratio, 1))
        return QPixmap(path);
    const Variant* variant = std::begin(kVariants);
    // Stops at the first variant not smaller than `ratio`, or at the last: 1.25 takes 1.5x, while
    // 1.75 and 3 take 2x.
    while (variant + 1 != std::end(kVariants) && variant->scale < ratio &&
           !sameRatio(variant->scale, ratio))
        ++variant;
    const QString base = path.left(path.lastIndexOf(QLatin1Char('.')));
    QImage image(base + QLatin1String(variant->suffix));
    if (image.isNull())
        return QPixmap(path);
    if (!sameRatio(variant->scale, ratio)) {
        // At ratio 1.75, a 2x image 400 pixels wide becomes 400 / 2 * 1.75 = 350.
        const QSize device(int(std::lround(image.width() / variant->scale * ratio)),
                           int(std::lround(image.height() / variant->scale * ratio)));
        image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void keepScaledArt(QPixmap& art, const QString& path, qreal ratio)
{
    const qreal wanted = ratio <= 1 ? 1 : ratio;
    if (!art.isNull() && sameRatio(art.devicePixelRatio(), wanted))
        return;
    art = scaledArt(path, ratio);
}

} // namespace quillet
