// The windows' pictures on screens scaled above 100 %, and the larger pictures themselves.
//
// The LargerPictures and ScaledArtLoading cases need no particular screen. The ScaledWindow
// cases take the screen as CTest sets it up: this executable runs once more at each ratio
// (tests/CMakeLists.txt), QUILLET_EXPECTED_DPR saying what Qt must report, so a variant whose
// environment did not take effect fails instead of testing ratio 1 again.
#include "ui/scaled_art.h"
#include "ui/splash_window.h"
#include "ui/support/design_pixels.h"
#include "ui/support/scaled_screen_fixture.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace quillet::testing {
namespace {

const QSize kBackground(632, 448);
const QSize kSplash(300, 200);

QImage resourceImage(const QString& path)
{
    quillet::initResources();
    QImage image(path);
    EXPECT_FALSE(image.isNull()) << qPrintable(path) << " is not among the resources";
    return image.convertToFormat(QImage::Format_RGB32);
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// A design rectangle at a scale, its edges rounded as a scaled painter rounds a filled
// rectangle's (halves up).
QRect scaled(const QRect& r, double scale)
{
    auto at = [&](int v) { return int(std::floor(v * scale + 0.5)); };
    return QRect(QPoint(at(r.left()), at(r.top())),
                 QPoint(at(r.left() + r.width()) - 1, at(r.top() + r.height()) - 1));
}

QSize scaled(QSize s, double scale)
{
    return {int(std::lround(s.width() * scale)), int(std::lround(s.height() * scale))};
}

// Mean of the squared differences between horizontally and vertically adjacent pixels' luma.
// An edge drawn at a scale stays about a pixel wide, so it keeps its contrast from one pixel to
// the next; enlarged, the same edge spreads over more pixels and this falls to a fraction.
double edgeEnergy(const QImage& image, const QRect& area)
{
    double sum = 0;
    long n = 0;
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x) {
            const int here = luma(image.pixel(x, y));
            const int right = luma(image.pixel(x + 1, y)) - here;
            const int below = luma(image.pixel(x, y + 1)) - here;
            sum += right * right + below * below;
            ++n;
        }
    return sum / n;
}

// The share of 2 x 2 blocks, aligned to even pixels, whose pixels are not all the same: none
// where every pixel was doubled, most where letters are drawn at twice the size.
double mixedBlocks(const QImage& image, const QRect& area)
{
    long mixed = 0, blocks = 0;
    for (int y = area.top() & ~1; y + 1 <= area.bottom(); y += 2)
        for (int x = area.left() & ~1; x + 1 <= area.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            mixed += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                     image.pixel(x + 1, y + 1) != p;
            ++blocks;
        }
    return double(mixed) / blocks;
}

struct Picture
{
    const char* name; // the 1x file
    QSize design;
};

const Picture kPictures[] = {{":/background.bmp", kBackground}, {":/splash.bmp", kSplash}};

QString variantPath(const char* base, const char* suffix)
{
    QString path = QString::fromLatin1(base);
    return path.left(path.lastIndexOf('.')) + QLatin1String(suffix);
}

// ---- The larger pictures -----------------------------------------------------------------

struct Scale
{
    double factor;
    const char* suffix;
};
const Scale kScales[] = {{1.5, "@1.5x.png"}, {2, "@2x.png"}};

TEST(LargerPictures, EachIsTheDesignAtItsScaleInFullColour)
{
    for (const Picture& p : kPictures)
        for (const Scale& s : kScales) {
            const QString path = variantPath(p.name, s.suffix);
            SCOPED_TRACE(path.toStdString());
            const QImage image = resourceImage(path);
            EXPECT_EQ(image.size(), scaled(p.design, s.factor));
            std::set<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y));
            // More than a palette's worth: not the 1x bitmap's 256 colours enlarged.
            EXPECT_GT(colours.size(), 1024u);
        }
}

// As at 1x (assets_test.cpp): behind each control a dark panel of exactly its size at the scale,
// the line inside each edge dark and the line outside it, where no other control is, lighter.
TEST(LargerPictures, DarkPanelsLieExactlyUnderTheControlsAtTheScale)
{
    for (const Scale& s : kScales) {
        SCOPED_TRACE(s.suffix);
        const QImage image = resourceImage(variantPath(":/background.bmp", s.suffix));
        ASSERT_EQ(image.size(), scaled(kBackground, s.factor));
        expectDarkPanelsUnderControls(image, [&](const QRect& r) { return scaled(r, s.factor); });
    }
}

// Reduced to 100 % the larger pictures are the 1x picture: the same headings in the same places,
// the same panels and gradient, within the 1x palette's steps and the letters' anti-aliasing.
TEST(LargerPictures, ReducedTo1xTheyAreThe1xPicture)
{
    for (const Picture& p : kPictures)
        for (const Scale& s : kScales) {
            const QString path = variantPath(p.name, s.suffix);
            SCOPED_TRACE(path.toStdString());
            const QImage one = resourceImage(QString::fromLatin1(p.name));
            const QImage reduced = resourceImage(path).scaled(p.design, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation);
            double sum = 0;
            long far = 0;
            for (int y = 0; y < one.height(); ++y)
                for (int x = 0; x < one.width(); ++x) {
                    const int d = channelDistance(one.pixel(x, y), reduced.pixel(x, y));
                    sum += d;
                    far += d > 48;
                }
            const long pixels = long(one.width()) * one.height();
            EXPECT_LT(sum / pixels, 4.0) << "mean distance per pixel";
            EXPECT_LT(far, pixels / 200) << "pixels far from the 1x picture's";
        }
}

// Where the letters are, a picture drawn at the scale keeps its edges a pixel wide; the 1x
// picture enlarged, smoothly or by doubling pixels, does not.
TEST(LargerPictures, LettersAreDrawnAtTheScaleNotEnlarged)
{
    struct Lettering
    {
        const char* picture;
        QRect area; // in the design's pixels
    };
    const Lettering rows[] = {
        {":/background.bmp", {200, 8, 232, 36}}, // the title
        {":/background.bmp", {20, 48, 200, 16}}, // SOURCE FILES
        {":/splash.bmp", {40, 40, 216, 110}},    // the name and the version
    };
    for (const Lettering& l : rows) {
        const QImage one = resourceImage(QString::fromLatin1(l.picture));
        const QImage drawn = resourceImage(variantPath(l.picture, "@2x.png"));
        const QRect area = scaled(l.area, 2);
        SCOPED_TRACE(std::string(l.picture) + " at " + std::to_string(l.area.x()) + "," +
                     std::to_string(l.area.y()));
        const QImage smooth =
            one.scaled(one.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage doubled =
            one.scaled(one.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const double drawnEnergy = edgeEnergy(drawn, area);
        // Measured: 2.7 to 3.3 times the enlarged picture's, and as many mixed blocks as the 1x
        // picture has at its own size (0.97 to 1), less where the 1x splash is dithered (0.68).
        EXPECT_GT(drawnEnergy, 1.6 * edgeEnergy(smooth, area))
            << "edges as soft as the 1x picture's enlarged";
        EXPECT_GT(mixedBlocks(drawn, area), 0.5 * mixedBlocks(one, l.area))
            << "pixels doubled like the 1x picture's enlarged";
        EXPECT_EQ(mixedBlocks(doubled, area), 0.0) << "the oracle itself";
    }
}

// ---- Loading the picture for a ratio -----------------------------------------------------

struct RatioCase
{
    double ratio;
    const char* variant; // the file it must show pixel for pixel, or nullptr when scaled
    double dpr;
};

void PrintTo(const RatioCase& c, std::ostream* os)
{
    *os << c.ratio;
}

class ScaledArtLoading : public ::testing::TestWithParam<RatioCase>
{
};

// At every ratio the picture covers the 1x picture's size in logical pixels, at one of its
// pixels to each screen pixel.
TEST_P(ScaledArtLoading, CoversThe1xSizeInLogicalPixelsAtTheScreensResolution)
{
    const RatioCase& c = GetParam();
    quillet::initResources();
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        const QPixmap pixmap = scaledArt(QString::fromLatin1(p.name), c.ratio);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), c.dpr);
        EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(p.design));
        EXPECT_EQ(pixmap.size(), scaled(p.design, c.dpr));
        if (c.variant) {
            const QString file =
                *c.variant ? variantPath(p.name, c.variant) : QString::fromLatin1(p.name);
            EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_RGB32), resourceImage(file))
                << "not " << file.toStdString() << " pixel for pixel";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, ScaledArtLoading,
                         ::testing::Values(RatioCase{1, "", 1}, RatioCase{0.75, "", 1},
                                           RatioCase{1.25, nullptr, 1.25},
                                           RatioCase{1.5, "@1.5x.png", 1.5},
                                           RatioCase{1.75, nullptr, 1.75},
                                           RatioCase{2, "@2x.png", 2}, RatioCase{3, nullptr, 3}),
                         [](const auto& info) {
                             std::string name = std::to_string(int(info.param.ratio * 100));
                             return "Percent" + name;
                         });

// Between the drawn scales the picture comes from the larger drawing, reduced: where the
// letters are its edges are nearly as crisp as the 2x drawing reduced to the same size, and
// clearly crisper than the 1x picture enlarged.
TEST(ScaledArtLoading, BetweenScalesTheLargerDrawingIsReduced)
{
    quillet::initResources();
    struct Lettering
    {
        const char* picture;
        QRect area; // in the design's pixels
    };
    const Lettering rows[] = {
        {":/background.bmp", {200, 8, 232, 36}},
        {":/background.bmp", {20, 48, 200, 16}},
        {":/splash.bmp", {40, 40, 216, 110}},
    };
    for (double ratio : {1.25, 1.75}) {
        for (const Lettering& l : rows) {
            SCOPED_TRACE(std::string(l.picture) + " at " + std::to_string(ratio));
            const QString path = QString::fromLatin1(l.picture);
            const QImage one = resourceImage(path);
            const QSize device = scaled(one.size(), ratio);
            const QImage shown =
                scaledArt(path, ratio).toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.size(), device);
            auto resized = [&](const QImage& image) {
                return image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            };
            const QImage fine = resized(resourceImage(variantPath(l.picture, "@2x.png")));
            const QImage enlarged = resized(one);
            const QRect area = scaled(l.area, ratio);
            const double e = edgeEnergy(shown, area);
            // Measured: 0.80 to 1.0 of the reduced drawing's, 1.31 to 1.85 times the enlarged
            // picture's.
            EXPECT_GT(e, 0.7 * edgeEnergy(fine, area)) << "softer than the drawing reduced";
            EXPECT_GT(e, 1.2 * edgeEnergy(enlarged, area)) << "as soft as the 1x picture enlarged";
        }
    }
}

// A window that moves to a screen of another scale gets that screen's picture at its next
// paint; on the same screen the picture it has is kept.
TEST(ScaledArtLoading, KeepsThePictureUntilTheRatioChanges)
{
    quillet::initResources();
    const QString path = QStringLiteral(":/background.bmp");
    QPixmap art(path);
    const qint64 first = art.cacheKey();
    keepScaledArt(art, path, 1);
    EXPECT_EQ(art.cacheKey(), first) << "reloaded on the same screen";
    keepScaledArt(art, path, 2);
    EXPECT_DOUBLE_EQ(art.devicePixelRatio(), 2);
    EXPECT_EQ(art.size(), QSize(1264, 896));
    const qint64 second = art.cacheKey();
    keepScaledArt(art, path, 2);
    EXPECT_EQ(art.cacheKey(), second) << "reloaded on the same screen";
    keepScaledArt(art, path, 1.25);
    EXPECT_DOUBLE_EQ(art.devicePixelRatio(), 1.25);
    keepScaledArt(art, path, 1);
    EXPECT_DOUBLE_EQ(art.devicePixelRatio(), 1);
    EXPECT_EQ(art.size(), kBackground);
}

// ---- The windows at the screen's ratio ---------------------------------------------------

// The picture a window must show at a ratio: the drawing for it, or at a ratio between the
// drawings nothing to compare pixel for pixel.
const char* drawingFor(double ratio)
{
    if (ratio == 1)
        return "";
    if (ratio == 1.5)
        return "@1.5x.png";
    if (ratio == 2)
        return "@2x.png";
    return nullptr;
}

class ScaledWindow : public ScaledScreenTest
{
protected:
    // A window's client area as it paints itself on its screen, in the screen's pixels.
    static QImage shown(QWidget* window)
    {
        return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Counts the pixels of `expected` that `screen` shows otherwise, outside `covered`.
    static long differences(const QImage& screen, const QImage& expected,
                            const std::vector<QRect>& covered)
    {
        long wrong = 0;
        const QRect area = expected.rect() & screen.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QPoint p(x, y);
                if (std::any_of(covered.begin(), covered.end(),
                                [&](const QRect& r) { return r.contains(p); }))
                    continue;
                wrong += screen.pixel(p) != expected.pixel(p);
            }
        return wrong;
    }
};

TEST_F(ScaledWindow, MainWindowShowsThePictureDrawnForTheRatio)
{
    open();
    const QImage screen = shown(form.get());
    // The client area is the picture's size.
    ASSERT_EQ(screen.size(), scaled(kBackground, ratio));
    const char* drawing = drawingFor(ratio);
    if (!drawing)
        GTEST_SKIP() << "no drawing at " << ratio << "; ScaledArtLoading covers it";
    const QImage expected = resourceImage(*drawing ? variantPath(":/background.bmp", drawing)
                                                   : QStringLiteral(":/background.bmp"));
    ASSERT_EQ(expected.size(), scaled(kBackground, ratio));
    // The controls, a screen pixel wider all round for the rounding of fractional edges.
    std::vector<QRect> covered;
    for (const DesignControl& c : kMainWindowDesign)
        covered.push_back(scaled(c.pixels, ratio).adjusted(-1, -1, 1, 1));
    EXPECT_EQ(differences(screen, expected, covered), 0);
}

TEST_F(ScaledWindow, SplashShowsThePictureDrawnForTheRatio)
{
    QPointer<SplashWindow> splash = new SplashWindow([&] {
        form = makeForm();
        return form.get();
    });
    splash->start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.data()));
    const QImage screen = shown(splash);
    const char* drawing = drawingFor(ratio);
    delete splash.data();
    if (!drawing)
        GTEST_SKIP() << "no drawing at " << ratio << "; ScaledArtLoading covers it";
    const QImage expected = resourceImage(*drawing ? variantPath(":/splash.bmp", drawing)
                                                   : QStringLiteral(":/splash.bmp"));
    // The window's one-pixel border is drawn over the picture's edge.
    const QRect inside = (screen.rect() & expected.rect()).adjusted(2, 2, -3, -3);
    ASSERT_GT(inside.height(), 100);
    long wrong = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            wrong += screen.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

// On a scaled screen the window icon offers the icon drawn at 1.5 and 2 times its size; at
// 100 % the two 16-colour drawings of the .ico alone, as ever.
TEST_F(ScaledWindow, WindowIconOffersTheDrawingsForTheRatio)
{
    form = makeForm();
    const QIcon icon = form->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    if (ratio == 1) {
        EXPECT_EQ(sizes, (QList<QSize>{{32, 32}, {16, 16}}));
        return;
    }
    for (int n : {24, 48, 64})
        EXPECT_TRUE(sizes.contains(QSize(n, n))) << n;
    // Asked for the usual 32 logical pixels, it gives the 64-pixel drawing, the theme's
    // icon_64.png, rather than the 32-pixel one enlarged.
    const QPixmap pixmap = icon.pixmap(QSize(32, 32), 2.0);
    ASSERT_EQ(pixmap.size(), QSize(64, 64));
    const QImage theme(QStringLiteral(QUILLET_ASSETS_DIR "/icon_64.png"));
    ASSERT_EQ(theme.size(), QSize(64, 64));
    const QImage got = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage want = theme.convertToFormat(QImage::Format_ARGB32);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
            // Premultiplied storage on the way may round a faint pixel's colour by a level.
            wrong += std::abs(qAlpha(a) - qAlpha(b)) > 1 ||
                     (qAlpha(b) > 32 && channelDistance(a, b) > 2);
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace quillet::testing
