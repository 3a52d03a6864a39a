// Window and control geometry at the device-pixel ratios a desktop set to 120 or 192 dpi, or
// a scale factor, gives Qt. CTest runs this executable once per ratio (tests/CMakeLists.txt):
// the environment must be in place before the application object exists, and
// QUILLET_EXPECTED_DPR (and QUILLET_EXPECTED_LOGICAL_DPI) say what Qt must then report, so a
// variant whose environment did not take effect fails instead of testing ratio 1 again.
//
// Sizes are in logical pixels as designed at every ratio; what reaches the screen is the
// ratio times that.
#include "ui/extension_dialog.h"
#include "ui/splash_window.h"
#include "ui/support/design_pixels.h"
#include "ui/support/scaled_screen_fixture.h"

#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << "x" << s.height();
}

namespace quillet::testing {
namespace {

using Control = DesignControl; // logical pixels: the design's twips over 15

const QSize kMainClient(632, 448);
const QSize kMainOuter(640, 476);

const Control kExtensionControls[] = {
    {"extensionBox", {32, 104, 353, 25}},  {"renameButton", {112, 224, 137, 33}},
    {"cancelButton", {296, 224, 137, 33}}, {"lengthNote", {400, 104, 113, 25}},
    {"keepNote", {32, 136, 473, 33}},      {"emptyNote", {32, 176, 473, 33}},
    {"heading", {16, 16, 513, 25}},        {"instruction", {32, 64, 481, 33}},
};
const QSize kExtensionClient(546, 281);
const QSize kExtensionOuter(552, 307);

const QSize kSplashOuter(302, 195);

QSize devicePixels(QSize logical, double ratio)
{
    return {int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio))};
}

// What the screen shows of the window's client area, in the screen's own pixels.
QPixmap windowPixels(QWidget* window)
{
    const QRect client = window->geometry();
    return window->screen()->grabWindow(0, client.x(), client.y(), client.width(), client.height());
}

class ScaleGeometryTest : public ScaledScreenTest
{
protected:
    void SetUp() override
    {
        ScaledScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ::testing::Test::RecordProperty(
            "logicalDpi", std::to_string(QGuiApplication::primaryScreen()->logicalDotsPerInchX()));
    }

    void TearDown() override
    {
        delete m_dialog.data();
        ScaledScreenTest::TearDown();
    }

    // Every control where the design puts it in logical pixels, and drawn at the ratio.
    void expectControls(QWidget* window, const Control* begin, const Control* end)
    {
        for (const Control* c = begin; c != end; ++c) {
            SCOPED_TRACE(c->name);
            auto* w = window->findChild<QWidget*>(QString::fromLatin1(c->name));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->geometry(), c->pixels);
            EXPECT_DOUBLE_EQ(w->devicePixelRatioF(), ratio);
            const QPixmap drawn = w->grab();
            EXPECT_EQ(drawn.size(), devicePixels(c->pixels.size(), ratio));
            EXPECT_EQ(drawn.deviceIndependentSize().toSize(), c->pixels.size());
        }
    }

    // The outer size as given, frame and title bar included, centred on the screen.
    void expectOuter(QWidget* window, QSize outer)
    {
        const QRect screen = window->screen()->geometry();
        const QRect frame = window->frameGeometry();
        EXPECT_EQ(frame.size(), outer);
        EXPECT_EQ(frame.left(), screen.left() + (screen.width() - outer.width()) / 2);
        EXPECT_EQ(frame.top(), screen.top() + (screen.height() - outer.height()) / 2);
        // The client area is what is left inside the frame, and the platform holds it at
        // the ratio.
        const QMargins margins = window->windowHandle()->frameMargins();
        EXPECT_EQ(window->size(), outer.shrunkBy(margins));
        const QPixmap shown = windowPixels(window);
        EXPECT_EQ(shown.size(), devicePixels(window->size(), ratio));
    }

    QPointer<ExtensionDialog> m_dialog;
};

TEST_F(ScaleGeometryTest, MainWindowControlsAndClientArea)
{
    form = makeForm();
    // The designed client area, before the start-up gives the window its outer size.
    EXPECT_EQ(form->size(), kMainClient);
    open();
    EXPECT_EQ(form->size(), kMainClient);
    EXPECT_DOUBLE_EQ(form->devicePixelRatioF(), ratio);
    EXPECT_EQ(windowPixels(form.get()).size(), devicePixels(kMainClient, ratio));
    expectControls(form.get(), std::begin(kMainWindowDesign), std::end(kMainWindowDesign));
}

TEST_F(ScaleGeometryTest, SplashAndMainWindowOuterSizes)
{
    MainWindow* created = nullptr;
    QPointer<SplashWindow> splash = new SplashWindow([&] {
        form = makeForm();
        created = form.get();
        return created;
    });
    splash->start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.data()));
    {
        SCOPED_TRACE("splash");
        expectOuter(splash, kSplashOuter);
    }
    // Closing the splash hands over at once.
    splash->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return created != nullptr; }, 2000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(created));
    {
        SCOPED_TRACE("main window");
        expectOuter(created, kMainOuter);
        // The controls stay where they are designed inside the corrected client area.
        expectControls(created, std::begin(kMainWindowDesign), std::end(kMainWindowDesign));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 2000));
}

TEST_F(ScaleGeometryTest, ExtensionDialogControlsAndOuterSize)
{
    m_dialog = new ExtensionDialog;
    EXPECT_EQ(m_dialog->size(), kExtensionClient);
    m_dialog->showCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.data()));
    expectOuter(m_dialog, kExtensionOuter);
    expectControls(m_dialog, std::begin(kExtensionControls), std::end(kExtensionControls));
}

} // namespace
} // namespace quillet::testing
