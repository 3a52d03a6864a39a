/*
 * Drives the main window and the splash before it as live Qt widgets, looked up by object name,
 * and checks what they show and do. The window tests call open(), send keys and clicks, then read
 * the result from the widgets or from accessors on form. Ending the program is observed through
 * the counter quitCalls, so a quit does not stop the test run. The splash tests begin without
 * open(): a factory given to the splash fills form and created, and they wait for created to
 * become non-null.
 */
#include "app/splash_form.h"
#include "dialogs/extension.h"
#include "support/select_form_fixture.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QWindow>

namespace quillet::testing {
namespace {

TEST_F(SelectFormTest, OpensWithTheInitialValues)
{
    open();
    EXPECT_EQ(form->windowTitle(), "Quillet 1.32");
    EXPECT_EQ(edit("FiltSt")->text(), "*.*");
    EXPECT_EQ(edit("FinalPreffix")->text(), "UNTITLED");
    EXPECT_EQ(edit("StNumber")->text(), "0001");
    EXPECT_EQ(edit("IncrementValue")->text(), "0001");
    EXPECT_TRUE(rows("RenFiles").empty());
    EXPECT_TRUE(rows("List1").empty());
    // Nothing is listed for renaming yet, so the button starts disabled; the Enter and Tab tests
    // below depend on that.
    EXPECT_FALSE(button("Renomear")->isEnabled());
    EXPECT_EQ(child<QComboBox>("Drive1")->currentText(), "/");
    EXPECT_EQ(form->fileListDirectory(), "/home/user");
    EXPECT_EQ(form->fileListPattern(), "*.*");
    // Files of the working directory, in natural order, names without a dot included.
    EXPECT_EQ(rows("NameList"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG", "IMG_10.JPG",
                                                          "notes.txt", "README"}));
    // The footer's sentence is about the drive list, which holds the focus at the start.
    EXPECT_EQ(QApplication::focusWidget(), child("Drive1"));
    EXPECT_EQ(child<QLabel>("Rodape")->text(), "Choose the disk drive... Use arrow keys or mouse");
}

TEST_F(SelectFormTest, ControlsHaveTheirCaptionsAndFonts)
{
    open();
    struct Row
    {
        const char* name;
        const char* caption;
        double points;
        bool bold;
        const char* accessibleName;
    };
    // The ampersand is Qt's shortcut marker and is part of what text() returns. The accessible
    // name leaves out both marker and arrows, so a screen reader gets the bare word.
    const Row table[] = {
        {"Accept", ">> &SELECT >>", 9.75, true, "SELECT"},
        {"Desmarcar", "<< &UNSELECT <<", 9.75, true, "UNSELECT"},
        {"Renomear", "&RENAME", 12, true, "RENAME"},
        {"Cancelar", "&QUIT", 9.75, false, "QUIT"},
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
    // A default button is pressed by Enter from other controls too, which the test of Enter in the
    // pattern box relies on.
    EXPECT_TRUE(button("Renomear")->isDefault());
    EXPECT_EQ(child<QLabel>("Rodape")->font().pointSizeF(), 8.25);
    EXPECT_TRUE(child<QLabel>("Rodape")->font().bold());
    EXPECT_EQ(button("Accept")->palette().color(QPalette::Button), QColor(255, 255, 0));
    EXPECT_EQ(list("RenFiles")->palette().color(QPalette::Base), QColor(255, 192, 128));
    EXPECT_EQ(list("NameList")->palette().color(QPalette::Base), QColor(255, 224, 192));
}

TEST_F(SelectFormTest, GeometryAt96DpiIsTwipsOverFifteen)
{
    open();
    // A twip is 1/1440 inch, so at 96 dots per inch one pixel is 1440 / 96 = 15 twips. At another
    // density the divisor would be wrong, hence an assertion that stops the test.
    ASSERT_DOUBLE_EQ(form->screen()->logicalDotsPerInchX(), 96.0);
    struct Row
    {
        const char* name;
        int left, top, width, height;
    };
    // Left, top, width and height in twips, all multiples of 15, so the integer division loses
    // nothing. Drive1 becomes 24, 72, 185 by 21 pixels.
    const Row table[] = {
        {"Drive1", 360, 1080, 2775, 315},          {"Dir1", 360, 1440, 2775, 2055},
        {"NameList", 360, 3480, 2775, 2205},       {"FiltSt", 3960, 960, 1575, 285},
        {"FinalPreffix", 3720, 2040, 1815, 285},   {"StNumber", 3720, 2640, 1815, 285},
        {"IncrementValue", 3720, 3240, 1815, 285}, {"Accept", 3360, 3720, 2415, 375},
        {"Desmarcar", 3360, 4080, 2415, 375},      {"Renomear", 3360, 4560, 2415, 735},
        {"Cancelar", 3360, 5400, 2415, 375},       {"List1", 6000, 1320, 855, 4155},
        {"RenFiles", 6960, 1320, 2295, 4155},      {"Rodape", 240, 5880, 9150, 195},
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

TEST_F(SelectFormTest, TheDriveListIsFlatPeachClosedAndOpenLikeTheDirectoryList)
{
    open();
    const QColor peach(255, 224, 192);
    QComboBox* drive = child<QComboBox>("Drive1");
    // Sampled from what is drawn: between the caption's end and the drop-down arrow, at the
    // top, middle and bottom of the face, and in the directory list for comparison.
    const QImage face = drive->grab().toImage();
    const int x = face.width() * 2 / 3;
    // With the designed height of 21 pixels the rows sampled are 4, 10 and 16, equally far from
    // both edges. A gradient or a raised face would differ in at least one of them, which a
    // palette check could not show.
    for (int y : {4, face.height() / 2, face.height() - 5})
        EXPECT_EQ(face.pixelColor(x, y), peach) << "face at " << x << "," << y;
    const QImage dir = child("Dir1")->grab().toImage();
    EXPECT_EQ(dir.pixelColor(dir.width() - 20, dir.height() - 5), peach);

    drive->showPopup();
    QAbstractItemView* popup = drive->view();
    // The image is worth taking only once the popup is on screen, so the event loop runs until it
    // is visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    // This local hides the fixture's open() for the rest of the test.
    const QImage open = popup->viewport()->grab().toImage();
    EXPECT_EQ(open.pixelColor(open.width() - 5, open.height() - 3), peach) << "the drop-down";
    drive->hidePopup();
}

TEST_F(SelectFormTest, TabCyclesInOrderAndSkipsADisabledRename)
{
    open();
    auto cycle = [&] {
        std::vector<QString> seen;
        child("Drive1")->setFocus();
        // Twelve steps exceed a full lap in both states: ten stops with the button disabled,
        // eleven with it enabled. The list therefore also shows the wrap from Drive1 back to Dir1.
        for (int i = 0; i < 12; ++i) {
            // The receiver is looked up anew on each pass, because the previous Tab moved the
            // focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.push_back(QApplication::focusWidget()->objectName());
        }
        return seen;
    };
    const std::vector<QString> disabled = cycle();
    EXPECT_EQ(disabled, (std::vector<QString>{"Dir1", "NameList", "FiltSt", "FinalPreffix",
                                              "StNumber", "IncrementValue", "Accept", "Desmarcar",
                                              "Cancelar", "Drive1", "Dir1", "NameList"}));
    // Enabled directly, without listing a file, so that the button's state is the only difference
    // between the two laps.
    button("Renomear")->setEnabled(true);
    const std::vector<QString> enabled = cycle();
    EXPECT_EQ(enabled, (std::vector<QString>{"Dir1", "NameList", "FiltSt", "FinalPreffix",
                                             "StNumber", "IncrementValue", "Accept", "Desmarcar",
                                             "Renomear", "Cancelar", "Drive1", "Dir1"}));
    // The two right-hand lists take the focus by mouse only.
    EXPECT_EQ(list("List1")->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(list("RenFiles")->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(child("Rodape")->focusPolicy(), Qt::NoFocus);
}

TEST_F(SelectFormTest, EnterActivatesRenameOnlyWhileItIsEnabled)
{
    open();
    QLineEdit* pattern = edit("FiltSt");
    pattern->setFocus();
    QTest::keyClick(pattern, Qt::Key_Return);
    EXPECT_EQ(form->extensionDialog(), nullptr);

    // With a file listed, Enter in the pattern box opens the extension dialog and leaves
    // the file list and the rename list as they were (no pattern is applied).
    select("NameList", {0});
    releaseOn("Accept");
    ASSERT_TRUE(button("Renomear")->isEnabled());
    pattern->setText("*.txt");
    pattern->setFocus();
    QTest::keyClick(pattern, Qt::Key_Return);
    ASSERT_NE(form->extensionDialog(), nullptr);
    EXPECT_EQ(rows("RenFiles"), std::vector<std::string>{"IMG_1.JPG"});
    // Applying "*.txt" would have left notes.txt alone; all five names remain.
    EXPECT_EQ(rows("NameList").size(), 5u);
    EXPECT_EQ(form->fileListPattern(), "*.*");
}

TEST_F(SelectFormTest, EscQuitsFromAnyControl)
{
    for (const char* name : {"FinalPreffix", "NameList", "Drive1", "Accept"}) {
        SCOPED_TRACE(name);
        // Each pass builds a fresh window and counts from zero, so a missing or doubled quit is
        // pinned to the control named in the trace.
        quitCalls = 0;
        open();
        select("NameList", {0, 1});
        releaseOn("Accept");
        QWidget* w = child(name);
        w->setFocus();
        // Only FinalPreffix is a text box here; the cast gives null for the others. Esc must quit
        // even with half-typed text.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            QTest::keyClicks(e, "typing");
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_EQ(quitCalls, 1);
        form.reset();
    }
}

TEST_F(SelectFormTest, QuitAndTheCloseBoxEndTheProgram)
{
    open();
    QTest::mouseClick(button("Cancelar"), Qt::LeftButton);
    EXPECT_EQ(quitCalls, 1);
    open();
    form->close();
    // The counter is not reset between the two ways out, so 2 means that closing added exactly
    // one.
    EXPECT_EQ(quitCalls, 2);
}

class SplashTest : public SelectFormTest
{
protected:
    // A splash that hands over to a main window on the fixture's file system; `created` is
    // that window once the splash has made it.
    QPointer<Form1> makeSplash()
    {
        // The QPointer does not own the splash; it turns null when the splash is deleted, which a
        // test below waits for. The window itself is held by form, and the factory returns a plain
        // pointer to it.
        return new Form1([this] {
            form = makeForm();
            created = form.get();
            return created;
        });
    }

    // Null until the factory has run, so the tests use it as the sign of the handover.
    SelectForm* created = nullptr;
};

TEST_F(SplashTest, HandsOverToTheMainWindowAfterTheInterval)
{
    QPointer<Form1> splash = makeSplash();
    QElapsedTimer clock;
    // Started before Form_Load() so that the measured time covers the whole interval of the timer.
    clock.start();
    splash->Form_Load();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->Timer1()->interval(), 1500);
    EXPECT_TRUE(splash->Timer1()->isActive());
    EXPECT_EQ(created, nullptr);

    const QRect screen = splash->screen()->geometry();
    EXPECT_EQ(splash->frameGeometry().size(), QSize(302, 195));
    // Centred on the whole screen with integer division: a width of 1024 gives (1024 - 302) / 2 =
    // 361.
    EXPECT_EQ(splash->frameGeometry().left(), (screen.width() - 302) / 2);
    EXPECT_EQ(splash->frameGeometry().top(), (screen.height() - 195) / 2);

    // Input does nothing: neither a click nor a key shortens the wait.
    QTest::mouseClick(splash, Qt::LeftButton);
    QTest::keyClick(splash, Qt::Key_Escape);
    EXPECT_EQ(created, nullptr);
    EXPECT_TRUE(splash->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return created != nullptr; }, 5000));
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_TRUE(created->isVisible());
    EXPECT_EQ(created->frameGeometry().size(), QSize(640, 476));
    EXPECT_EQ(created->frameGeometry().left(), (screen.width() - 640) / 2);
    EXPECT_EQ(created->frameGeometry().top(), (screen.height() - 476) / 2);
    // The splash may outlive the handover briefly, so its deletion gets a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 2000));
}

TEST_F(SplashTest, ClosingTheSplashEarlyGoesStraightToTheMainWindow)
{
    QPointer<Form1> splash = makeSplash();
    splash->Form_Load();
    splash->close();
    // The limit of 1000 ms is shorter than the 1500 ms interval, so waiting for the timer to run
    // out would fail here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return created != nullptr; }, 1000));
    EXPECT_TRUE(created->isVisible());
    // Closing the splash only skips the wait, unlike closing the main window, which counts as a
    // quit.
    EXPECT_EQ(quitCalls, 0);
}

} // namespace
} // namespace quillet::testing
