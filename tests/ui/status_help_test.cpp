#include "program/status_help.h"
#include "ui/support/main_window_fixture.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QImage>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace quillet::testing {
namespace {

// The status-line texts, written out by hand: blanks, missing full stops and all.
const char* const kTexts[] = {
    nullptr,
    "Choose the disk drive... Use arrow keys or mouse",
    "Choose the directory... Double click on directory or use arrows to move and space to "
    "select.",
    "Click or double-click on file(s) to select (multiple selections allowed using SHIFT or "
    "CONTROL).  Use arrows with SHIFT for multiple selections using the keyboard.",
    "Click here to quit.",
    "use filter parameters to see only matching file(s)...   Click on the box to type a pattern "
    "and click again to process",
    "Fill with a name to be used as a prefix on the target file(s)...",
    "What is the starting number for the target file(s)...  After changing this number click "
    "on the TARGET FILES or TARGET NUMBER window to update the TARGET NUMBER LIST.",
    "Numbers will grow or decay?  Fill here with the increment factor (positive or "
    "negative)...  After changing this number click on the TARGET FILES or TARGET NUMBER "
    "window to update the TARGET NUMBER LIST.",
    "Click here to select the file(s) to rename...  Use SHIFT click to select all.",
    "Click here to unselect the file(s) to rename...  Use SHIFT click to unselect all.",
    "Here you see the number assigned to the target file(s).  When scrolling this window, "
    "click on an item to update the TARGET FILES WINDOW",
    "In this column you see the file(s) to rename.  When scrolling this window, click on an "
    "item to update the TARGET NUMBER WINDOW",
    "Click here to start renaming",
    "Here you see a quick help about everything in this program; just place the mouse above "
    "the item",
};

QString expected(int index)
{
    return QString::fromLatin1(kTexts[index]);
}

// One line of the status line's font at 96 dpi: the height the label is designed with.
constexpr int kOneLine = 13;
const QRect kDesigned(16, 392, 610, kOneLine);

class StatusHelpTest : public MainWindowTest
{
protected:
    QLabel* statusLine() { return child<QLabel>("statusLine"); }
    QString status() { return statusLine()->text(); }

    // A text no event shows, so that "unchanged" is visible whatever a control would show.
    static QString unchanged() { return QStringLiteral("(no help shown)"); }
    void markStatus() { statusLine()->setText(unchanged()); }

    // Moves the mouse, without a button, to `pos` inside `w` the way the windowing system
    // does: the platform cursor moves and the toolkit picks the widget under it. Moves
    // without a button reach only widgets that track the mouse, so this fails when the
    // tracking is missing. The cursor first steps beside the point, since a move to where it
    // already is delivers nothing.
    void hover(QWidget* w, std::optional<QPoint> at = std::nullopt)
    {
        const QPoint pos = at.value_or(w->rect().center());
        for (const QPoint& p : {pos + QPoint(1, 1), pos}) {
            QCursor::setPos(w->mapToGlobal(p));
            QApplication::processEvents();
        }
    }

    // The widget under the cursor really is the one meant (a check on the test itself).
    void expectUnderCursor(QWidget* w)
    {
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        EXPECT_TRUE(under == w || w->isAncestorOf(under))
            << (under ? under->objectName().toStdString() : "nothing");
    }
};

TEST_F(StatusHelpTest, TextsAreTheFourteenSentencesByteForByte)
{
    for (int i = 1; i <= 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(statusHelpText(std::int16_t(i)), kTexts[i]);
    }
}

TEST_F(StatusHelpTest, ShowHelpReplacesTheWholeText)
{
    open();
    // Every text in turn, and the same one twice: nothing is appended or left over.
    for (int i : {3, 4, 14, 1, 8, 8, 13, 2, 5, 6, 7, 9, 10, 11, 12}) {
        SCOPED_TRACE(i);
        form->showHelp(std::int16_t(i));
        EXPECT_EQ(status(), expected(i));
    }
}

TEST_F(StatusHelpTest, EachControlShowsItsTextOnItsOwnEvents)
{
    open();
    // Enabled as after files were added, so that RENAME takes the focus and the mouse.
    button("renameButton")->setEnabled(true);
    enum Event
    {
        Focus,
        MouseMove
    };
    struct Row
    {
        const char* control;
        Event event;
        int index; // 0: the status line keeps its text
    };
    const Row table[] = {
        {"driveList", Focus, 1},       {"driveList", MouseMove, 0},
        {"directoryList", Focus, 2},   {"directoryList", MouseMove, 2},
        {"fileList", Focus, 3},        {"fileList", MouseMove, 3},
        {"quitButton", Focus, 4},      {"quitButton", MouseMove, 4},
        {"patternBox", Focus, 5},      {"patternBox", MouseMove, 5},
        {"prefixBox", Focus, 6},       {"prefixBox", MouseMove, 6},
        {"startBox", Focus, 7},        {"startBox", MouseMove, 7},
        {"incrementBox", Focus, 8},    {"incrementBox", MouseMove, 8},
        {"selectButton", Focus, 9},    {"selectButton", MouseMove, 9},
        {"unselectButton", Focus, 10}, {"unselectButton", MouseMove, 10},
        {"numberList", Focus, 0},      {"numberList", MouseMove, 11},
        {"renameListView", Focus, 12}, {"renameListView", MouseMove, 12},
        {"renameButton", Focus, 13},   {"renameButton", MouseMove, 13},
        {"statusLine", MouseMove, 0},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(std::string(r.control) + (r.event == Focus ? " focus" : " mouse move"));
        QWidget* w = child(r.control);
        // The focus comes from elsewhere, and the mouse from outside the control.
        child(std::strcmp(r.control, "startBox") == 0 ? "prefixBox" : "startBox")->setFocus();
        hover(form.get(), QPoint(4, 4));
        markStatus();
        if (r.event == Focus) {
            w->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), w);
        } else {
            hover(w);
            expectUnderCursor(w);
        }
        EXPECT_EQ(status(), r.index ? expected(r.index) : unchanged());
    }
}

TEST_F(StatusHelpTest, MovesOverTheWholeOfAListShowItsText)
{
    open();
    // Item views get their moves at the viewport: over rows, over empty space below the
    // rows, and on the frame around it.
    for (const char* name : {"directoryList", "fileList", "numberList", "renameListView"}) {
        SCOPED_TRACE(name);
        QWidget* w = child(name);
        const int index = std::strcmp(name, "directoryList") == 0 ? 2
                          : std::strcmp(name, "fileList") == 0    ? 3
                          : std::strcmp(name, "numberList") == 0  ? 11
                                                                  : 12;
        for (QPoint p : {QPoint(10, 8), QPoint(w->width() / 2, w->height() - 6), QPoint(0, 20)}) {
            markStatus();
            hover(w, p);
            expectUnderCursor(w);
            EXPECT_EQ(status(), expected(index)) << p.x() << "," << p.y();
        }
    }
}

TEST_F(StatusHelpTest, TabShowsEachControlsTextInOrderWhereverTheMouseIs)
{
    open();
    // The mouse rests on the pattern box all the time: only the focus changes the text.
    hover(edit("patternBox"));
    ASSERT_EQ(status(), expected(5));
    const int disabled[] = {2, 3, 5, 6, 7, 8, 9, 10, 4, 1, 2};
    const int enabled[] = {2, 3, 5, 6, 7, 8, 9, 10, 13, 4, 1, 2};
    auto cycle = [&](const int* indexes, std::size_t count) {
        child("driveList")->setFocus();
        for (std::size_t i = 0; i < count; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(status(), expected(indexes[i]))
                << "after " << i + 1 << " tabs, on "
                << QApplication::focusWidget()->objectName().toStdString();
        }
    };
    cycle(disabled, std::size(disabled));
    button("renameButton")->setEnabled(true);
    cycle(enabled, std::size(enabled));
    // Shift+Tab goes back the same way.
    child("driveList")->setFocus();
    QTest::keyClick(child("driveList"), Qt::Key_Backtab);
    EXPECT_EQ(status(), expected(4));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(status(), expected(13));
}

TEST_F(StatusHelpTest, DriveListSpeaksOnlyWhenItGetsTheFocus)
{
    open();
    auto* drive = child<QComboBox>("driveList");
    edit("prefixBox")->setFocus();
    markStatus();
    for (QPoint p : {QPoint(5, 5), drive->rect().center(), QPoint(drive->width() - 4, 10)}) {
        hover(drive, p);
        expectUnderCursor(drive);
    }
    EXPECT_EQ(status(), unchanged());

    // A click gives it the focus (and opens its list).
    QTest::mouseClick(drive, Qt::LeftButton);
    EXPECT_EQ(form->focusWidget(), drive);
    EXPECT_EQ(status(), expected(1));
    drive->hidePopup();
    EXPECT_EQ(status(), expected(1));

    // Tab on QUIT comes back to the drive list.
    button("quitButton")->setFocus();
    EXPECT_EQ(status(), expected(4));
    QTest::keyClick(button("quitButton"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), drive);
    EXPECT_EQ(status(), expected(1));
}

TEST_F(StatusHelpTest, TheBackgroundBetweenControlsLeavesTheLastText)
{
    open();
    hover(edit("startBox"));
    ASSERT_EQ(status(), expected(7));
    // Points of the background picture: corners, the headings, and the gaps between controls.
    for (QPoint p : {QPoint(2, 2), QPoint(316, 20), QPoint(230, 150), QPoint(390, 200),
                     QPoint(630, 446), QPoint(20, 385), QPoint(458, 300)}) {
        SCOPED_TRACE(std::to_string(p.x()) + "," + std::to_string(p.y()));
        ASSERT_EQ(form->childAt(p), nullptr);
        hover(form.get(), p);
        EXPECT_EQ(status(), expected(7));
    }
}

TEST_F(StatusHelpTest, RenameSaysNothingUnderTheMouseUntilItIsEnabled)
{
    open();
    QPushButton* rename = button("renameButton");
    ASSERT_FALSE(rename->isEnabled());
    hover(edit("patternBox"));
    ASSERT_EQ(status(), expected(5));
    for (QPoint p : {rename->rect().center(), QPoint(10, 10), QPoint(rename->width() - 8, 40)})
        hover(rename, p);
    EXPECT_EQ(status(), expected(5));

    // Adding a file enables it.
    select("fileList", {0});
    releaseOn("selectButton");
    ASSERT_TRUE(rename->isEnabled());
    hover(edit("patternBox"));
    hover(rename);
    EXPECT_EQ(status(), expected(13));
}

TEST_F(StatusHelpTest, StatusLineGrowsDownwardForLongTextsAndShrinksBack)
{
    open();
    QLabel* line = statusLine();
    ASSERT_EQ(status(), expected(1));
    EXPECT_EQ(line->geometry(), kDesigned);

    child("incrementBox")->setFocus();
    ASSERT_EQ(status(), expected(8));
    const QRect grown = line->geometry();
    EXPECT_EQ(grown.topLeft(), kDesigned.topLeft());
    EXPECT_EQ(grown.width(), kDesigned.width());
    EXPECT_GE(grown.height(), 2 * kOneLine) << "text 8 takes more lines than text 1";
    EXPECT_LE(grown.bottom(), form->height() - 1) << "it stays inside the window";
    EXPECT_GE(grown.height(), line->heightForWidth(grown.width())) << "nothing is cut off";

    // The second line is drawn: there is ink below the first line of the label.
    const QImage shot = line->grab().toImage();
    const QColor background = line->palette().color(QPalette::Window);
    int ink = 0;
    for (int y = kOneLine; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ink += QColor(shot.pixel(x, y)) != background;
    EXPECT_GT(ink, 20);

    // Text 5 fits one line again.
    hover(edit("patternBox"));
    ASSERT_EQ(status(), expected(5));
    EXPECT_EQ(line->geometry(), kDesigned);
}

TEST_F(StatusHelpTest, EveryTextFitsAndWrapsToWholeLines)
{
    open();
    QLabel* line = statusLine();
    int multiLine = 0;
    for (int i = 1; i <= 14; ++i) {
        SCOPED_TRACE(i);
        form->showHelp(std::int16_t(i));
        const QRect g = line->geometry();
        EXPECT_EQ(g.topLeft(), kDesigned.topLeft());
        EXPECT_EQ(g.width(), kDesigned.width());
        EXPECT_EQ(g.height() % kOneLine, 0) << g.height();
        EXPECT_EQ(g.height(), line->heightForWidth(g.width()));
        multiLine += g.height() > kOneLine;
    }
    // The longer texts take more than one line.
    EXPECT_GE(multiLine, 1);
    EXPECT_LT(multiLine, 14);
}

TEST_F(StatusHelpTest, PressOnTheStatusLineShowsItsOwnText)
{
    open();
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(b));
        hover(edit("prefixBox"));
        ASSERT_EQ(status(), expected(6));
        QTest::mousePress(statusLine(), b, Qt::NoModifier, QPoint(300, 6));
        EXPECT_EQ(status(), expected(14));
        QTest::mouseRelease(statusLine(), b, Qt::NoModifier, QPoint(300, 6));
        EXPECT_EQ(status(), expected(14));
    }
    // A grown status line answers over its whole height.
    child("incrementBox")->setFocus();
    const QPoint low(20, statusLine()->height() - 3);
    QTest::mousePress(statusLine(), Qt::LeftButton, Qt::NoModifier, low);
    EXPECT_EQ(status(), expected(14));
    QTest::mouseRelease(statusLine(), Qt::LeftButton, Qt::NoModifier, low);
}

TEST_F(StatusHelpTest, ControlsStillDoTheirOwnWork)
{
    open();
    // A click in the pattern box shows its text and still applies the pattern.
    QLineEdit* pattern = edit("patternBox");
    pattern->setText("*.txt");
    QTest::mouseClick(pattern, Qt::LeftButton);
    EXPECT_EQ(status(), expected(5));
    EXPECT_EQ(form->fileListPattern(), "*.txt");
    EXPECT_EQ(rows("fileList"), std::vector<std::string>{"notes.txt"});
    pattern->setText("*.*");
    QTest::mouseClick(pattern, Qt::LeftButton);
    ASSERT_EQ(rows("fileList").size(), 5u);

    // Moving over the file list leaves its selection and current row alone.
    QListView* names = list("fileList");
    select("fileList", {1, 3});
    names->selectionModel()->setCurrentIndex(names->model()->index(3, 0),
                                             QItemSelectionModel::NoUpdate);
    for (int row : {0, 2, 4, 1}) {
        hover(names, names->visualRect(names->model()->index(row, 0)).center());
        expectUnderCursor(names);
    }
    EXPECT_EQ(status(), expected(3));
    QModelIndexList picked = names->selectionModel()->selectedRows();
    std::sort(picked.begin(), picked.end());
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0].row(), 1);
    EXPECT_EQ(picked[1].row(), 3);
    EXPECT_EQ(names->currentIndex().row(), 3);

    // A drag in a text box still selects: the moves reach the control, not only the help.
    QLineEdit* start = edit("startBox");
    const QPoint from(3, start->height() / 2);
    const QPoint to(start->width() - 3, start->height() / 2);
    QTest::mousePress(start, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent drag(QEvent::MouseMove, QPointF(to), start->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(start, &drag);
    QTest::mouseRelease(start, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(start->selectedText(), "0001");
    EXPECT_EQ(status(), expected(7));

    // Typing after the focus came by Tab goes into the box (Tab selects its text first).
    child("prefixBox")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), start);
    QTest::keyClicks(start, "12");
    EXPECT_EQ(start->text(), "12");
    EXPECT_EQ(status(), expected(7));

    // SELECT still adds the chosen files after the mouse came over it.
    select("fileList", {0});
    hover(button("selectButton"));
    EXPECT_EQ(status(), expected(9));
    releaseOn("selectButton");
    EXPECT_EQ(rows("renameListView"), std::vector<std::string>{"IMG_1.JPG"});
}

TEST_F(StatusHelpTest, StartsEmptyAndShowsTheDriveTextAsSoonAsTheWindowIsShown)
{
    form = makeForm();
    EXPECT_EQ(status(), "");
    // Before any activation by the window system: the text is there at once.
    form->show();
    EXPECT_EQ(status(), expected(1));
    EXPECT_EQ(form->focusWidget(), child("driveList"));
    EXPECT_EQ(statusLine()->geometry(), kDesigned);
}

TEST_F(StatusHelpTest, ComingBackToTheWindowKeepsTheLastText)
{
    open();
    edit("prefixBox")->setFocus();
    hover(list("renameListView"));
    ASSERT_EQ(status(), expected(12));

    // Another window takes the activation, then the main window gets it back; its focused
    // box gets the focus again without the user choosing it.
    QWidget other;
    other.setGeometry(700, 0, 100, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isActiveWindow(); }, 1000));
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isActiveWindow(); }, 1000));
    EXPECT_EQ(QApplication::focusWidget(), edit("prefixBox"));
    EXPECT_EQ(status(), expected(12));
}

// Notes the reasons of the focus-ins a widget gets, so that a test can tell the focus really
// came back the way it means.
class FocusInReasons : public QObject
{
public:
    explicit FocusInReasons(QWidget* w) { w->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            reasons.push_back(static_cast<QFocusEvent*>(event)->reason());
        return QObject::eventFilter(watched, event);
    }

    std::vector<Qt::FocusReason> reasons;
};

TEST_F(StatusHelpTest, APopupClosingKeepsTheLastText)
{
    // A popup takes the focus while it is open and gives it back when it closes, without the
    // user choosing the control again.
    struct Popup
    {
        const char* what;
        const char* focused; // the control whose popup it is, which has the focus
        std::function<void(QWidget*)> openAndClose;
    };
    const Popup popups[] = {
        {"the drive list's drop-down", "driveList",
         [](QWidget* w) {
             auto* drive = static_cast<QComboBox*>(w);
             drive->showPopup();
             ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }, 1000));
             drive->hidePopup();
         }},
        {"a text box's context menu", "prefixBox",
         [](QWidget* w) {
             QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                         w->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(w, &menuEvent);
             QWidget* menu = nullptr;
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return (menu = QApplication::activePopupWidget()) != nullptr; }, 1000));
             menu->close();
         }},
    };
    for (const Popup& p : popups) {
        SCOPED_TRACE(p.what);
        open();
        QWidget* owner = child(p.focused);
        owner->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), owner);
        // What the user last pointed at is another control; the mouse then rests on the
        // background, so that no move over a control can bring that text back.
        hover(edit("startBox"));
        hover(form.get(), QPoint(2, 2));
        ASSERT_EQ(status(), expected(7));

        FocusInReasons seen(owner);
        p.openAndClose(owner);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !QApplication::activePopupWidget() && QApplication::focusWidget() == owner;
            },
            1000));
        // The case this is about really happened: the focus came back from the popup.
        ASSERT_EQ(seen.reasons, std::vector<Qt::FocusReason>{Qt::PopupFocusReason});
        EXPECT_EQ(status(), expected(7));
        form.reset();
    }
}

} // namespace
} // namespace quillet::testing
