// Draws the program's art and writes it into the given directory:
//   background.bmp  632 x 448, 256 colours, RLE8 (the main window's background with its headings)
//   splash.bmp      300 x 200, 256 colours, uncompressed (the start-up title picture)
//   quillet.ico     32 x 32 and 16 x 16, 16 colours each
//   icon_<N>.png    the same icon for the desktop's icon theme, N x N, full colour
// and for screens scaled above 100 %, the same designs drawn at the larger size:
//   background@1.5x.png, background@2x.png   948 x 672 and 1264 x 896, full colour
//   splash@1.5x.png, splash@2x.png           450 x 300 and 600 x 400, full colour
//   quillet@2x.ico  64, 48 and 24 pixels (the icon at 2x and 1.5x), 32 bits with alpha; Qt adds
//                   a file's @2x twin to an icon by itself on any screen scaled above 100 %
// The window loads the picture for its screen's scale (platform/qt_scaled_art.h).
// Regenerate after a change to the drawing with
//   ninja -C <build> regenerate_art        (or: <build>/tools/make_art assets)
// and commit the files. It needs no display (offscreen platform) and writes the same
// bytes on every run, so git shows a change only when the pictures changed.

#include "program/main_window_layout.h"
#include "tools/dib_format.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

using quillet::art::ArgbImage;
using quillet::art::IndexedImage;
using quillet::art::Rgb;

using quillet::MainWindowControl;
using quillet::TwipsRect;

// The art is drawn for the 96-dpi design, where 15 twips make one pixel.
constexpr int kTwipsPerPixel = 15;

QRect pixelRect(const TwipsRect& t)
{
    return {t.left / kTwipsPerPixel, t.top / kTwipsPerPixel, t.width / kTwipsPerPixel,
            t.height / kTwipsPerPixel};
}

QRect controlRect(MainWindowControl id)
{
    return pixelRect(quillet::mainWindowControl(id).twips);
}

QString g_boldFamily;

// Pixel sizes, not points, so that the art does not depend on the screen's resolution.
QPainterPath textPath(const QString& text, int pixelSize, qreal letterSpacing = 0)
{
    QFont font(g_boldFamily);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path;
}

enum class Align
{
    Left,
    Centre,
    Right
};

// Places a path whose origin is on its baseline: horizontally at x (by its ink), baseline at y.
QPainterPath place(QPainterPath path, Align align, qreal x, qreal baseline)
{
    const QRectF ink = path.boundingRect();
    qreal dx = x - ink.left();
    if (align == Align::Centre)
        dx = x - ink.center().x();
    else if (align == Align::Right)
        dx = x - ink.right();
    path.translate(std::round(dx), baseline);
    return path;
}

// Separable box blur of a premultiplied image, three passes for a near-Gaussian falloff.
void blurWhole(QImage& image, int radius)
{
    const int w = image.width();
    const int h = image.height();
    const int window = 2 * radius + 1;
    std::vector<int> acc(4);
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w;
        const int length = horizontal ? w : h;
        std::vector<QRgb> line(length);
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                                  : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
            };
            for (int i = 0; i < length; ++i)
                line[i] = at(i);
            std::fill(acc.begin(), acc.end(), 0);
            auto add = [&](int i, int sign) {
                if (i < 0 || i >= length)
                    return;
                acc[0] += sign * qAlpha(line[i]);
                acc[1] += sign * qRed(line[i]);
                acc[2] += sign * qGreen(line[i]);
                acc[3] += sign * qBlue(line[i]);
            };
            for (int i = -radius; i < radius; ++i)
                add(i, 1);
            for (int i = 0; i < length; ++i) {
                add(i + radius, 1);
                at(i) = qRgba(acc[1] / window, acc[2] / window, acc[3] / window, acc[0] / window);
                add(i - radius, -1);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

// The same blur for a radius between whole pixels, as the larger pictures' shadows need: the
// window takes the pixels at the fractional distance with their fractional weight.
void blurFractional(QImage& image, qreal radius)
{
    const int w = image.width();
    const int h = image.height();
    const int whole = static_cast<int>(radius);
    const double edge = radius - whole;
    const double window = 2 * whole + 1 + 2 * edge;
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w;
        const int length = horizontal ? w : h;
        std::vector<QRgb> line(length);
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                                  : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
            };
            for (int i = 0; i < length; ++i)
                line[i] = at(i);
            for (int i = 0; i < length; ++i) {
                double acc[4] = {0, 0, 0, 0};
                auto add = [&](int j, double weight) {
                    if (j < 0 || j >= length)
                        return;
                    acc[0] += weight * qAlpha(line[j]);
                    acc[1] += weight * qRed(line[j]);
                    acc[2] += weight * qGreen(line[j]);
                    acc[3] += weight * qBlue(line[j]);
                };
                for (int j = i - whole; j <= i + whole; ++j)
                    add(j, 1);
                add(i - whole - 1, edge);
                add(i + whole + 1, edge);
                auto mean = [&](int c) { return static_cast<int>(acc[c] / window + 0.5); };
                at(i) = qRgba(mean(1), mean(2), mean(3), mean(0));
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

void blur(QImage& image, qreal radius)
{
    if (radius <= 0)
        return;
    if (radius == std::floor(radius))
        blurWhole(image, static_cast<int>(radius));
    else
        blurFractional(image, radius);
}

// The pictures are drawn in the design's pixels; a larger variant gives the painter its scale,
// so outlines, text and rules are drawn at the larger size rather than enlarged afterwards.
void designScale(QPainter& p, qreal scale)
{
    if (scale != 1)
        p.scale(scale, scale);
}

struct Shadow
{
    QColor colour;
    QPointF offset;
    int blurRadius = 0;
};

void drawShadow(QImage& canvas, const QPainterPath& shape, const Shadow& shadow, qreal scale)
{
    QImage layer(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        designScale(p, scale);
        p.fillPath(shape.translated(shadow.offset), shadow.colour);
    }
    blur(layer, shadow.blurRadius * scale);
    QPainter p(&canvas);
    p.drawImage(0, 0, layer);
}

void drawText(QImage& canvas, const QPainterPath& path, const QColor& fill,
              const std::vector<Shadow>& shadows, qreal scale)
{
    for (const Shadow& s : shadows)
        drawShadow(canvas, path, s, scale);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    designScale(p, scale);
    p.fillPath(path, fill);
}

// Colour along a diagonal from the top-left to the bottom-right corner, through the stops.
QColor diagonal(int x, int y, int w, int h, const std::vector<std::pair<double, QColor>>& stops)
{
    const double t = (double(x) * w + double(y) * h) / (double(w) * w + double(h) * h);
    auto hi = std::find_if(stops.begin(), stops.end(), [&](const auto& s) { return s.first >= t; });
    if (hi == stops.begin())
        return hi->second;
    if (hi == stops.end())
        return stops.back().second;
    const auto lo = hi - 1;
    const double f = (t - lo->first) / (hi->first - lo->first);
    auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
    return QColor(mix(lo->second.red(), hi->second.red()),
                  mix(lo->second.green(), hi->second.green()),
                  mix(lo->second.blue(), hi->second.blue()));
}

QImage gradientCanvas(int w, int h, const std::vector<std::pair<double, QColor>>& stops)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, diagonal(x, y, w, h, stops).rgb());
    return image;
}

// ---- Palette reduction -------------------------------------------------------------------

struct Swatch
{
    int r, g, b;
    long count;
};

int channel(const Swatch& s, int c)
{
    return c == 0 ? s.r : c == 1 ? s.g : s.b;
}

// Median cut over the distinct colours, weighted by how often each occurs, so the large
// smooth areas get fine steps and a few pixels of anti-aliasing do not eat the palette.
std::vector<Rgb> medianCut(std::vector<Swatch> colours, int size)
{
    if (static_cast<int>(colours.size()) <= size) {
        std::vector<Rgb> exact;
        for (const Swatch& s : colours)
            exact.push_back({std::uint8_t(s.r), std::uint8_t(s.g), std::uint8_t(s.b)});
        return exact;
    }
    struct Box
    {
        std::size_t begin, end;
    };
    auto extent = [&](const Box& box, int c) {
        int lo = 255, hi = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            lo = std::min(lo, channel(colours[i], c));
            hi = std::max(hi, channel(colours[i], c));
        }
        return hi - lo;
    };
    auto weight = [&](const Box& box) {
        long n = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
            n += colours[i].count;
        return n;
    };
    std::vector<Box> boxes{{0, colours.size()}};
    while (static_cast<int>(boxes.size()) < size) {
        std::size_t pick = boxes.size();
        double best = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            const int range =
                std::max({extent(boxes[i], 0), extent(boxes[i], 1), extent(boxes[i], 2)});
            const double score = double(range) * range * std::sqrt(double(weight(boxes[i])));
            if (score > best) {
                best = score;
                pick = i;
            }
        }
        if (pick == boxes.size())
            break;
        Box box = boxes[pick];
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (extent(box, c) > extent(box, axis))
                axis = c;
        std::stable_sort(
            colours.begin() + box.begin, colours.begin() + box.end,
            [&](const Swatch& a, const Swatch& b) { return channel(a, axis) < channel(b, axis); });
        const long half = weight(box) / 2;
        long seen = 0;
        std::size_t cut = box.begin;
        while (cut < box.end - 1 && seen + colours[cut].count <= half)
            seen += colours[cut++].count;
        cut = std::clamp(cut, box.begin + 1, box.end - 1);
        boxes[pick] = {box.begin, cut};
        boxes.push_back({cut, box.end});
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        long n = 0, r = 0, g = 0, b = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            n += colours[i].count;
            r += long(colours[i].r) * colours[i].count;
            g += long(colours[i].g) * colours[i].count;
            b += long(colours[i].b) * colours[i].count;
        }
        palette.push_back({std::uint8_t((r + n / 2) / n), std::uint8_t((g + n / 2) / n),
                           std::uint8_t((b + n / 2) / n)});
    }
    return palette;
}

int distance(const Rgb& a, int r, int g, int b)
{
    // Weighted towards green, to which the eye is most sensitive.
    const int dr = a.r - r, dg = a.g - g, db = a.b - b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

std::uint8_t nearest(const std::vector<Rgb>& palette, int r, int g, int b)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < palette.size(); ++i)
        if (distance(palette[i], r, g, b) < distance(palette[best], r, g, b))
            best = i;
    return static_cast<std::uint8_t>(best);
}

// 4 x 4 Bayer thresholds, centred on zero, in sixteenths of a step.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct QuantiseOptions
{
    int colours = 256;
    int reserved = 0;       // leading black entries kept free (the icon's see-through colour)
    int ditherStrength = 0; // amplitude of the ordered dither in colour levels; 0 for none
};

// Reduces the opaque pixels of `image` to a palette; pixels below half alpha become
// see-through (index 0) when `withMask` is set.
IndexedImage quantise(const QImage& source, const QuantiseOptions& options, bool withMask = false)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    auto visible = [&](int x, int y) { return !withMask || qAlpha(image.pixel(x, y)) >= 128; };

    std::map<QRgb, long> histogram;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (visible(x, y))
                ++histogram[image.pixel(x, y) | 0xff000000u];
    std::vector<Swatch> swatches;
    for (const auto& [rgb, count] : histogram)
        swatches.push_back({qRed(rgb), qGreen(rgb), qBlue(rgb), count});

    IndexedImage out;
    out.width = w;
    out.height = h;
    out.palette.assign(options.reserved, Rgb{});
    std::vector<Rgb> found = medianCut(swatches, options.colours - options.reserved);
    std::sort(found.begin(), found.end(), [](const Rgb& a, const Rgb& b) {
        return std::tuple(a.r + a.g + a.b, a.r, a.g) < std::tuple(b.r + b.g + b.b, b.r, b.g);
    });
    out.palette.insert(out.palette.end(), found.begin(), found.end());
    while (static_cast<int>(out.palette.size()) < options.colours)
        out.palette.push_back(Rgb{});

    const std::vector<Rgb> usable(out.palette.begin() + options.reserved,
                                  out.palette.begin() + options.reserved + found.size());
    std::unordered_map<QRgb, std::uint8_t> cache;
    out.pixels.resize(std::size_t(w) * h);
    if (withMask)
        out.transparent.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (!visible(x, y)) {
                out.pixels[i] = 0;
                out.transparent[i] = true;
                continue;
            }
            const QRgb c = image.pixel(x, y);
            const int d = options.ditherStrength * (2 * kBayer[y % 4][x % 4] - 15) / 32;
            const int r = std::clamp(qRed(c) + d, 0, 255);
            const int g = std::clamp(qGreen(c) + d, 0, 255);
            const int b = std::clamp(qBlue(c) + d, 0, 255);
            const QRgb key = qRgb(r, g, b);
            auto hit = cache.find(key);
            if (hit == cache.end())
                hit = cache.emplace(key, nearest(usable, r, g, b)).first;
            out.pixels[i] = static_cast<std::uint8_t>(hit->second + options.reserved);
        }
    }
    return out;
}

// ---- The pictures ------------------------------------------------------------------------

const QColor kCream(255, 246, 222);
const QColor kDeepBrown(72, 32, 0);

const std::vector<Shadow> kHeadingShadows = {{QColor(70, 28, 0, 190), {1, 1}, 1},
                                             {QColor(70, 28, 0, 90), {1, 2}, 2}};
const std::vector<Shadow> kLabelShadows = {{QColor(255, 240, 200, 150), {0, 1}, 0}};

struct Caption
{
    QString text;
    int size;
    Align align;
    qreal x, baseline;
    bool heading;
};

// The size of a picture drawn at `scale` times its design size.
QSize scaledSize(int w, int h, qreal scale)
{
    return {static_cast<int>(std::lround(w * scale)), static_cast<int>(std::lround(h * scale))};
}

QImage drawBackground(qreal scale)
{
    const QRect client = pixelRect(quillet::kMainWindowClient);
    const int w = client.width(), h = client.height();
    const QSize size = scaledSize(w, h, scale);
    QImage canvas = gradientCanvas(
        size.width(), size.height(),
        {{0.0, QColor(251, 204, 108)}, {0.45, QColor(245, 166, 60)}, {1.0, QColor(208, 104, 18)}});

    QRegion panels;
    for (const auto& row : quillet::kMainWindowControls)
        panels += pixelRect(row.twips);

    {
        // A soft glow just outside each panel lifts it off the gradient like a recessed slot.
        QPainterPath outline;
        outline.addRegion(panels);
        drawShadow(canvas, outline, {QColor(255, 244, 214, 170), {1, 1}, 1}, scale);
        drawShadow(canvas, outline, {QColor(110, 46, 0, 120), {-1, -1}, 1}, scale);
        QPainter p(&canvas);
        // A scaled rectangle's edges round as the window rounds its controls' edges, so the
        // panels stay under the controls at fractional scales too.
        designScale(p, scale);
        for (const QRect& r : panels)
            p.fillRect(r, QColor(96, 40, 0, 150));
    }

    const QRect drive = controlRect(MainWindowControl::DriveList);
    const QRect filter = controlRect(MainWindowControl::PatternBox);
    const QRect prefix = controlRect(MainWindowControl::PrefixBox);
    const QRect start = controlRect(MainWindowControl::StartBox);
    const QRect increment = controlRect(MainWindowControl::IncrementBox);
    const QRect numbers = controlRect(MainWindowControl::NumberList);
    const QRect files = controlRect(MainWindowControl::RenameListView);
    const QRect accept = controlRect(MainWindowControl::SelectButton);

    const std::vector<Caption> captions = {
        {"SOURCE FILES", 13, Align::Centre, drive.center().x() + 0.5, drive.top() - 6.0, true},
        {"filter", 12, Align::Right, filter.left() - 6.0, filter.bottom() - 4.0, false},
        {"TARGET PARAMETERS", 12, Align::Centre, accept.center().x() + 0.5, prefix.top() - 24.0,
         true},
        {"prefix", 11, Align::Left, prefix.left() + 1.0, prefix.top() - 5.0, false},
        {"starting number", 11, Align::Left, start.left() + 1.0, start.top() - 5.0, false},
        {"increment", 11, Align::Left, increment.left() + 1.0, increment.top() - 5.0, false},
        {"TARGET FILES & NUMBERS", 13, Align::Centre, (numbers.left() + files.right() + 1) / 2.0,
         numbers.top() - 7.0, true},
    };

    // Title: the full width of the top band, above everything else.
    const QPainterPath title = place(textPath("QUILLET 1.32", 30, 2), Align::Centre, w / 2.0, 40);
    drawText(canvas, title, kCream,
             {{QColor(80, 30, 0, 170), {2, 2}, 2}, {QColor(80, 30, 0, 90), {2, 4}, 4}}, scale);
    {
        // A fine rule under the title, fading out to both sides.
        QPainter p(&canvas);
        designScale(p, scale);
        QLinearGradient fade(title.boundingRect().left() - 40, 0, title.boundingRect().right() + 40,
                             0);
        fade.setColorAt(0, QColor(255, 246, 222, 0));
        fade.setColorAt(0.5, QColor(255, 246, 222, 200));
        fade.setColorAt(1, QColor(255, 246, 222, 0));
        p.fillRect(
            QRectF(title.boundingRect().left() - 40, 48, title.boundingRect().width() + 80, 1),
            fade);
        p.fillRect(
            QRectF(title.boundingRect().left() - 40, 49, title.boundingRect().width() + 80, 1),
            QColor(110, 46, 0, 60));
    }

    std::vector<QRectF> inked{title.boundingRect()};
    for (const Caption& c : captions) {
        const QPainterPath path =
            place(textPath(c.text, c.size, c.heading ? 0.6 : 0), c.align, c.x, c.baseline);
        drawText(canvas, path, c.heading ? kCream : kDeepBrown,
                 c.heading ? kHeadingShadows : kLabelShadows, scale);
        inked.push_back(path.boundingRect());
    }

    // The words belong in the gaps: a caption touching a control would be hidden under it.
    for (const QRectF& ink : inked) {
        if (!QRectF(0, 0, w, h).contains(ink))
            throw std::runtime_error("caption outside the picture");
        for (const QRect& r : panels)
            if (ink.intersects(QRectF(r).adjusted(-1, -1, 1, 1)))
                throw std::runtime_error("caption overlaps a control");
    }
    return canvas;
}

void drawPageStack(QPainter& p, const QRectF& page, QPointF step, int pages, const QString& number,
                   int numberSize, qreal outline)
{
    const QColor tints[] = {QColor(228, 136, 36), QColor(250, 190, 84), QColor(255, 246, 222)};
    for (int i = 0; i < pages; ++i) {
        const QRectF r = page.translated(step * (pages - 1 - i));
        const QColor fill = tints[3 - pages + i];
        QPainterPath sheet;
        const qreal fold = r.width() / 3;
        if (i == pages - 1) {
            // The top sheet has its corner turned down.
            sheet.moveTo(r.topLeft());
            sheet.lineTo(r.right() - fold, r.top());
            sheet.lineTo(r.right(), r.top() + fold);
            sheet.lineTo(r.bottomRight());
            sheet.lineTo(r.bottomLeft());
            sheet.closeSubpath();
        } else {
            sheet.addRect(r);
        }
        p.setPen(QPen(QColor(96, 44, 4), outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(fill);
        p.drawPath(sheet);
        if (i == pages - 1) {
            QPainterPath ear;
            ear.moveTo(r.right() - fold, r.top());
            ear.lineTo(r.right() - fold, r.top() + fold);
            ear.lineTo(r.right(), r.top() + fold);
            ear.closeSubpath();
            p.setBrush(QColor(232, 200, 150));
            p.drawPath(ear);
            const QPainterPath digits = place(textPath(number, numberSize), Align::Centre,
                                              r.center().x() + 0.5, r.bottom() - r.height() * 0.2);
            p.setPen(Qt::NoPen);
            p.fillPath(digits, QColor(176, 64, 0));
        }
    }
}

QImage drawSplash(qreal scale)
{
    const int w = quillet::kSplashPicture.width, h = quillet::kSplashPicture.height;
    const QSize size = scaledSize(w, h, scale);
    QImage canvas = gradientCanvas(
        size.width(), size.height(),
        {{0.0, QColor(222, 160, 64)}, {0.5, QColor(168, 98, 30)}, {1.0, QColor(92, 48, 12)}});
    // The window shows only the top rows: everything lies within 296 x 185.
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        designScale(p, scale);
        p.setPen(QPen(QColor(255, 236, 190, 90), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6.5, 6.5, 283, 172));
    }
    const QPainterPath name = place(textPath("Quillet", 64, 1), Align::Centre, 148, 96);
    drawText(canvas, name, kCream,
             {{QColor(50, 20, 0, 190), {3, 3}, 3}, {QColor(50, 20, 0, 100), {3, 6}, 6}}, scale);
    const QPainterPath version = place(textPath("1.32", 34, 1), Align::Centre, 148, 142);
    drawText(canvas, version, QColor(255, 230, 176),
             {{QColor(50, 20, 0, 190), {2, 2}, 2}, {QColor(50, 20, 0, 90), {2, 4}, 4}}, scale);
    {
        QPainter p(&canvas);
        designScale(p, scale);
        QLinearGradient fade(40, 0, 256, 0);
        fade.setColorAt(0, QColor(255, 240, 200, 0));
        fade.setColorAt(0.5, QColor(255, 240, 200, 190));
        fade.setColorAt(1, QColor(255, 240, 200, 0));
        p.fillRect(QRectF(40, 108, 216, 1), fade);
    }
    const QPainterPath tag =
        place(textPath("sequential file renaming", 11, 0.8), Align::Centre, 148, 166);
    drawText(canvas, tag, QColor(255, 226, 170), {{QColor(50, 20, 0, 150), {1, 1}, 1}}, scale);
    return canvas;
}

// The window icon has two drawings, pixel by pixel for the .ico's 16 and 32 pixels. The theme's
// other sizes scale the nearer of the two, anti-aliased, as a scaled drawing has no pixel grid
// to keep to.
QImage drawIcon(int size)
{
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    const int design = size >= 28 ? 32 : 16;
    const qreal scale = qreal(size) / design;
    // Scaled up, the one-pixel outline would become a heavy frame: it is kept to a pixel per 48
    // of the icon's size instead, a little finer than in the 32-pixel drawing.
    const qreal outline = size == design ? 1 : std::max(1.0, std::round(size / 48.0)) / scale;
    if (size != design) {
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
    } else {
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (design == 32)
        drawPageStack(p, QRectF(10.5, 2.5, 19, 25), QPointF(-3, 2), 3, "1", 15, outline);
    else
        drawPageStack(p, QRectF(5.5, 0.5, 10, 13), QPointF(-2, 1), 3, "1", 9, outline);
    return canvas;
}

// The sizes of the icon theme's application icons.
constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The larger scales of the window's pictures, and the suffix of their files. The pictures are
// drawn anew at each, not enlarged from the 1x bitmaps; as nothing asks them to fit a palette
// they are stored in full colour.
const std::pair<qreal, const char*> kScales[] = {{1.5, "@1.5x"}, {2, "@2x"}};

std::vector<std::uint8_t> png(const QImage& image, bool withAlpha = true)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QImage::Format format = withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (!image.convertToFormat(format).save(&buffer, "PNG", 0))
        throw std::runtime_error("cannot encode a PNG");
    return {bytes.begin(), bytes.end()};
}

ArgbImage argb(const QImage& image)
{
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    ArgbImage out{straight.width(), straight.height(), {}};
    for (int y = 0; y < straight.height(); ++y)
        for (int x = 0; x < straight.width(); ++x)
            out.pixels.push_back(straight.pixel(x, y));
    return out;
}

void save(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size()))
        throw std::runtime_error("cannot write " + path.toStdString());
    std::printf("%s: %zu bytes\n", qPrintable(path), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_art <output directory>\n");
        return 2;
    }
    try {
        // The font comes from its file rather than the font configuration, so that every
        // machine draws the same outlines.
        const int id = QFontDatabase::addApplicationFont(
            "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf");
        if (id < 0)
            throw std::runtime_error("Liberation Sans Bold not found (package fonts-liberation)");
        g_boldFamily = QFontDatabase::applicationFontFamilies(id).value(0);

        const QString dir = args[1] + '/';
        save(dir + "background.bmp",
             quillet::art::writeBmp8(quantise(drawBackground(1), {256, 0, 0}), true));
        save(dir + "splash.bmp",
             quillet::art::writeBmp8(quantise(drawSplash(1), {256, 0, 6}), false));
        const IndexedImage icons[] = {quantise(drawIcon(32), {16, 1, 0}, true),
                                      quantise(drawIcon(16), {16, 1, 0}, true)};
        save(dir + "quillet.ico", quillet::art::writeIco4(icons));
        for (const auto& [scale, suffix] : kScales) {
            save(dir + "background" + suffix + ".png", png(drawBackground(scale), false));
            save(dir + "splash" + suffix + ".png", png(drawSplash(scale), false));
        }
        const ArgbImage largerIcons[] = {argb(drawIcon(64)), argb(drawIcon(48)),
                                         argb(drawIcon(24))};
        save(dir + "quillet@2x.ico", quillet::art::writeIco32(largerIcons));
        for (int size : kThemeIconSizes)
            save(dir + QString("icon_%1.png").arg(size), png(drawIcon(size)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_art: %s\n", e.what());
        return 1;
    }
    return 0;
}
