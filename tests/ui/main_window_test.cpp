/*
 * Drives the main window as a user at rest would, then the splash that leads into it. The main
 * window tests begin with open(), look widgets up by object name, send them keys or clicks, and
 * read the result back from the widgets, the form's accessors or the quitCalls counter. The splash
 * tests do not call open(): the splash builds the window itself through the callback it is given,
 * and that callback stores it in the fixture's form. Timing matters only there, so those tests
 * wait on conditions with a time limit rather than sleeping.
 */
#include "ui/extension_dialog.h"
#include "ui/splash_window.h"
#include "ui/support/main_window_fixture.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QWindow>

namespace quillet::testing {
namespace {

TEST_F(MainWindowTest, OpensWithTheInitialValues)
{
    open();
    EXPECT_EQ(form->windowTitle(), "Quillet 1.32");
    EXPECT_EQ(edit("patternBox")->text(), "*.*");
    EXPECT_EQ(edit("prefixBox")->text(), "UNTITLED");
    EXPECT_EQ(edit("startBox")->text(), "0001");
    EXPECT_EQ(edit("incrementBox")->text(), "0001");
    EXPECT_TRUE(rows("renameListView").empty());
    EXPECT_TRUE(rows("numberList").empty());
    EXPECT_FALSE(button("renameButton")->isEnabled());
    EXPECT_EQ(child<QComboBox>("driveList")->currentText(), "/");
    EXPECT_EQ(form->fileListDirectory(), "/home/user");
    EXPECT_EQ(form->fileListPattern(), "*.*");
    // Files of the working directory, in natural order, names without a dot included.
    EXPECT_EQ(rows("fileList"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG", "IMG_10.JPG",
                                                          "notes.txt", "README"}));
    EXPECT_EQ(QApplication::focusWidget(), child("driveList"));
    EXPECT_EQ(child<QLabel>("statusLine")->text(),
              "Choose the disk drive... Use arrow keys or mouse");
}

TEST_F(MainWindowTest, ControlsHaveTheirCaptionsAndFonts)
{
    open();
    struct Row
    {
        const char* name;
        // Compared with text(), which keeps the ampersand marking the Alt shortcut. The accessible
        // name carries neither the ampersand nor the arrows, so the two columns differ.
        const char* caption;
        // Point sizes that come to whole pixels at 96 dpi: 9.75 * 96 / 72 = 13 and 12 * 96 / 72 =
        // 16.
        double points;
        bool bold;
        const char* accessibleName;
    };
    const Row table[] = {
        {"selectButton", ">> &SELECT >>", 9.75, true, "SELECT"},
        {"unselectButton", "<< &UNSELECT <<", 9.75, true, "UNSELECT"},
        {"renameButton", "&RENAME", 12, true, "RENAME"},
        {"quitButton", "&QUIT", 9.75, false, "QUIT"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        QPushButton* b = button(r.name);
        EXPECT_EQ(b->text(), r.caption);
        EXPECT_EQ(b->font().family(), "Liberation Sans");
        EXPECT_DOUBLE_EQ(b->font().pointSizeF(), r.points);
        EXPECT_EQ(b->font().bold(), r.bold);
        EXPECT_EQ(b->accessibleName(), r.accessibleName);
    }
    EXPECT_TRUE(button("renameButton")->isDefault());
    EXPECT_EQ(child<QLabel>("statusLine")->font().pointSizeF(), 8.25);
    EXPECT_TRUE(child<QLabel>("statusLine")->font().bold());
    EXPECT_EQ(button("selectButton")->palette().color(QPalette::Button), QColor(255, 255, 0));
    EXPECT_EQ(list("renameListView")->palette().color(QPalette::Base), QColor(255, 192, 128));
    EXPECT_EQ(list("fileList")->palette().color(QPalette::Base), QColor(255, 224, 192));
}

TEST_F(MainWindowTest, GeometryAt96DpiIsTwipsOverFifteen)
{
    open();
    // A twip is 1/1440 inch, so only at 96 dpi is a pixel 15 twips. On a screen with another
    // density the table below would not apply, hence the assertion that ends the test here.
    ASSERT_DOUBLE_EQ(form->screen()->logicalDotsPerInchX(), 96.0);
    struct Row
    {
        const char* name;
        // In twips, relative to the parent widget. Every value is a multiple of 15, so the integer
        // division drops nothing: driveList becomes 24, 72, 185 by 21 pixels.
        int left, top, width, height;
    };
    const Row table[] = {
        {"driveList", 360, 1080, 2775, 315},        {"directoryList", 360, 1440, 2775, 2055},
        {"fileList", 360, 3480, 2775, 2205},        {"patternBox", 3960, 960, 1575, 285},
        {"prefixBox", 3720, 2040, 1815, 285},       {"startBox", 3720, 2640, 1815, 285},
        {"incrementBox", 3720, 3240, 1815, 285},    {"selectButton", 3360, 3720, 2415, 375},
        {"unselectButton", 3360, 4080, 2415, 375},  {"renameButton", 3360, 4560, 2415, 735},
        {"quitButton", 3360, 5400, 2415, 375},      {"numberList", 6000, 1320, 855, 4155},
        {"renameListView", 6960, 1320, 2295, 4155}, {"statusLine", 240, 5880, 9150, 195},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(child(r.name)->geometry(),
                  QRect(r.left / 15, r.top / 15, r.width / 15, r.height / 15));
    }
    // Fixed border: the client area cannot be resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(MainWindowTest, TheDriveListIsFlatPeachClosedAndOpenLikeTheDirectoryList)
{
    open();
    const QColor peach(255, 224, 192);
    QComboBox* drive = child<QComboBox>("driveList");
    // Sampled from what is drawn: between the caption's end and the drop-down arrow, at the
    // top, middle and bottom of the face, and in the directory list for comparison.
    const QImage face = drive->grab().toImage();
    // Two thirds across: for the 185 pixel wide box that is x = 123, and the three heights of a 21
    // pixel face are 4, 10 and 16.
    const int x = face.width() * 2 / 3;
    for (int y : {4, face.height() / 2, face.height() - 5})
        EXPECT_EQ(face.pixelColor(x, y), peach) << "face at " << x << "," << y;
    const QImage dir = child("directoryList")->grab().toImage();
    EXPECT_EQ(dir.pixelColor(dir.width() - 20, dir.height() - 5), peach);

    drive->showPopup();
    QAbstractItemView* popup = drive->view();
    // The popup may appear only after further events, so the event loop runs until it is visible,
    // for two seconds at most. Grabbing it sooner could sample a view not yet laid out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    const QImage open = popup->viewport()->grab().toImage();
    EXPECT_EQ(open.pixelColor(open.width() - 5, open.height() - 3), peach) << "the drop-down";
    drive->hidePopup();
}

TEST_F(MainWindowTest, TabCyclesInOrderAndSkipsADisabledRename)
{
    open();
    // Collects the stops of twelve Tab presses starting from the drive list. Each key goes to
    // whichever widget has the focus at that moment, so the walk follows the real focus chain.
    auto cycle = [&] {
        std::vector<QString> seen;
        child("driveList")->setFocus();
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.push_back(QApplication::focusWidget()->objectName());
        }
        return seen;
    };
    // With RENAME disabled there are ten stops, so the tenth press is back on driveList and the
    // last two repeat the start of the cycle.
    const std::vector<QString> disabled = cycle();
    EXPECT_EQ(disabled,
              (std::vector<QString>{"directoryList", "fileList", "patternBox", "prefixBox",
                                    "startBox", "incrementBox", "selectButton", "unselectButton",
                                    "quitButton", "driveList", "directoryList", "fileList"}));
    // Enabled directly while the rename list is still empty, since only the focus chain is under
    // test. The extra stop moves the return to driveList to the eleventh press.
    button("renameButton")->setEnabled(true);
    const std::vector<QString> enabled = cycle();
    EXPECT_EQ(enabled,
              (std::vector<QString>{"directoryList", "fileList", "patternBox", "prefixBox",
                                    "startBox", "incrementBox", "selectButton", "unselectButton",
                                    "renameButton", "quitButton", "driveList", "directoryList"}));
    // The two right-hand lists take the focus by mouse only.
    EXPECT_EQ(list("numberList")->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(list("renameListView")->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(child("statusLine")->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainWindowTest, EnterActivatesRenameOnlyWhileItIsEnabled)
{
    open();
    QLineEdit* pattern = edit("patternBox");
    pattern->setFocus();
    QTest::keyClick(pattern, Qt::Key_Return);
    EXPECT_EQ(form->extensionDialog(), nullptr);

    // With a file listed, Enter in the pattern box opens the extension dialog and leaves
    // the file list and the rename list as they were (no pattern is applied).
    select("fileList", {0});
    releaseOn("selectButton");
    // Without this the Enter below could open no dialog for the same reason as the first one, and
    // the test would say nothing about the enabled case.
    ASSERT_TRUE(button("renameButton")->isEnabled());
    // Of the five files only notes.txt matches, so an applied pattern would show at once as a
    // shorter file list.
    pattern->setText("*.txt");
    pattern->setFocus();
    QTest::keyClick(pattern, Qt::Key_Return);
    ASSERT_NE(form->extensionDialog(), nullptr);
    EXPECT_EQ(rows("renameListView"), std::vector<std::string>{"IMG_1.JPG"});
    EXPECT_EQ(rows("fileList").size(), 5u);
    EXPECT_EQ(form->fileListPattern(), "*.*");
}

TEST_F(MainWindowTest, EscQuitsFromAnyControl)
{
    for (const char* name : {"prefixBox", "fileList", "driveList", "selectButton"}) {
        SCOPED_TRACE(name);
        // Reset for each pass, so the count of 1 below means exactly one quit per control.
        quitCalls = 0;
        open();
        select("fileList", {0, 1});
        releaseOn("selectButton");
        QWidget* w = child(name);
        w->setFocus();
        // Among the four names only prefixBox is a line edit. Text just typed there must not make
        // Esc do anything other than quit.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            QTest::keyClicks(e, "typing");
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_EQ(quitCalls, 1);
        form.reset();
    }
}

TEST_F(MainWindowTest, QuitAndTheCloseBoxEndTheProgram)
{
    open();
    QTest::mouseClick(button("quitButton"), Qt::LeftButton);
    EXPECT_EQ(quitCalls, 1);
    open();
    form->close();
    // A running total: one call from QUIT and one from closing the second window.
    EXPECT_EQ(quitCalls, 2);
}

class SplashTest : public MainWindowTest
{
protected:
    // A splash that hands over to a main window on the fixture's file system; `created` is
    // that window once the splash has made it.
    QPointer<SplashWindow> makeSplash()
    {
        // The callback runs when the splash asks for the window, not here. The fixture's form
        // keeps ownership and the splash receives a plain pointer. The QPointer returned to the
        // test turns null once the splash is destroyed.
        return new SplashWindow([this] {
            form = makeForm();
            created = form.get();
            return created;
        });
    }

    // Null until the callback has run, which the tests use as the sign that no window has been
    // built yet.
    MainWindow* created = nullptr;
};

TEST_F(SplashTest, HandsOverToTheMainWindowAfterTheInterval)
{
    QPointer<SplashWindow> splash = makeSplash();
    QElapsedTimer clock;
    // Started before the splash, so the elapsed time checked at the end covers the whole interval.
    clock.start();
    splash->start();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->timer()->interval(), 1500);
    EXPECT_TRUE(splash->timer()->isActive());
    // Showing the splash must not wait for the main window: start() returns before the callback
    // has run.
    EXPECT_EQ(created, nullptr);
    auto mainShown = [&] { return created && created->isVisible(); };

    const QRect screen = splash->screen()->geometry();
    EXPECT_EQ(splash->frameGeometry().size(), QSize(302, 195));
    EXPECT_EQ(splash->frameGeometry().left(), (screen.width() - 302) / 2);
    EXPECT_EQ(splash->frameGeometry().top(), (screen.height() - 195) / 2);

    // Input does nothing: neither a click nor a key shortens the wait.
    QTest::mouseClick(splash, Qt::LeftButton);
    QTest::keyClick(splash, Qt::Key_Escape);
    EXPECT_FALSE(mainShown());
    EXPECT_TRUE(splash->isVisible());

    // The main window is built while the splash is up, and shown only at the tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return created != nullptr; }, 5000));
    // The timer still running proves that the window was built ahead of the tick, not in response
    // to it.
    EXPECT_TRUE(splash->timer()->isActive());
    EXPECT_FALSE(created->isVisible());
    EXPECT_TRUE(splash->isVisible());
    ASSERT_TRUE(QTest::qWaitFor(mainShown, 5000));
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(created->frameGeometry().size(), QSize(640, 476));
    EXPECT_EQ(created->frameGeometry().left(), (screen.width() - 640) / 2);
    EXPECT_EQ(created->frameGeometry().top(), (screen.height() - 476) / 2);
    // The splash has to destroy itself after the handover, since nothing in the test deletes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 2000));
}

TEST_F(SplashTest, ClosingTheSplashEarlyGoesStraightToTheMainWindow)
{
    QPointer<SplashWindow> splash = makeSplash();
    splash->start();
    splash->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return created != nullptr; }, 1000));
    // Existence alone would prove little, as on the ordinary path the window is also built before
    // the tick, but hidden. Being visible already is what shows that the remaining wait was
    // skipped.
    EXPECT_TRUE(created->isVisible());
    EXPECT_EQ(quitCalls, 0);
}

} // namespace
} // namespace quillet::testing
