// The rename list and its number column: adding and removing through the two buttons, the
// keyboard, the double-clicks and drops from a file manager, when the column is rebuilt, the
// increment warning, RENAME's enabled state, the aligning clicks and the busy pointer.
#include "rename/target_names.h"
#include "ui/support/main_window_fixture.h"

#include <QAccessible>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUrl>
#include <cstdio>

namespace quillet::testing {
namespace {

const std::vector<std::string> kAll{"IMG_1.JPG", "IMG_2.JPG", "IMG_10.JPG", "notes.txt", "README"};

std::vector<std::string> numbers(std::initializer_list<int> values)
{
    std::vector<std::string> out;
    for (int v : values)
        out.push_back(v < 0 ? std::to_string(v) : std::string(" ").append(std::to_string(v)));
    return out;
}

class RenameListTest : public MainWindowTest
{
protected:
    std::vector<int> selectedRows(const char* name)
    {
        std::vector<int> out;
        for (const QModelIndex& i : list(name)->selectionModel()->selectedIndexes())
            out.push_back(i.row());
        std::sort(out.begin(), out.end());
        return out;
    }

    QPoint rowPoint(const char* name, int row)
    {
        QListView* view = list(name);
        return view->visualRect(view->model()->index(row, 0)).center();
    }

    void clickRow(const char* name, int row)
    {
        QTest::mouseClick(list(name)->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rowPoint(name, row));
    }

    void doubleClickRow(const char* name, int row)
    {
        // What a real double-click delivers: a click, then a double-click and its release.
        QWidget* viewport = list(name)->viewport();
        const QPoint at = rowPoint(name, row);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    }

    void shiftRelease(const char* name) { releaseOn(name, Qt::LeftButton, Qt::ShiftModifier); }

    void setText(const char* name, const char* text) { edit(name)->setText(text); }
};

TEST_F(RenameListTest, ShiftAddAppendsEveryFileInFileListOrderAndSkipsThoseListed)
{
    open();
    select("fileList", {3});
    releaseOn("selectButton");
    EXPECT_EQ(rows("renameListView"), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(rows("numberList"), numbers({1}));
    ASSERT_TRUE(button("renameButton")->isEnabled());

    select("fileList", {4, 1});
    shiftRelease("selectButton");
    // notes.txt keeps its place; the others follow in file-list order, selected or not.
    EXPECT_EQ(
        rows("renameListView"),
        (std::vector<std::string>{"notes.txt", "IMG_1.JPG", "IMG_2.JPG", "IMG_10.JPG", "README"}));
    EXPECT_EQ(rows("numberList"), numbers({1, 2, 3, 4, 5}));
    // The files are copied: the file list and its selection stay as they were.
    EXPECT_EQ(rows("fileList"), kAll);
    EXPECT_EQ(selectedRows("fileList"), (std::vector<int>{1, 4}));

    // Once everything is listed, a further Shift add changes nothing.
    shiftRelease("selectButton");
    EXPECT_EQ(rows("renameListView").size(), 5u);
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(RenameListTest, BatchesKeepTheirOrderEachInFileListOrder)
{
    open();
    select("fileList", {4, 0});
    releaseOn("selectButton");
    select("fileList", {3, 1});
    releaseOn("selectButton");
    select("fileList", {2, 0}); // IMG_1.JPG is listed already and keeps its first place
    releaseOn("selectButton");
    EXPECT_EQ(rows("renameListView"), (std::vector<std::string>{"IMG_1.JPG", "README", "IMG_2.JPG",
                                                                "notes.txt", "IMG_10.JPG"}));
    EXPECT_EQ(rows("numberList"), numbers({1, 2, 3, 4, 5}));
}

TEST_F(RenameListTest, AnyMouseButtonReleasedOnSelectAddsAndOnlyShiftMeansAll)
{
    struct Case
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> one{"IMG_2.JPG"};
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, one},
        {Qt::RightButton, Qt::NoModifier, one},
        {Qt::MiddleButton, Qt::NoModifier, one},
        {Qt::LeftButton, Qt::ControlModifier, one},
        {Qt::RightButton, Qt::AltModifier, one},
        {Qt::RightButton, Qt::ShiftModifier, kAll},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(int(c.button)) + " " +
                     ::testing::PrintToString(int(c.modifiers)));
        open();
        select("fileList", {1});
        releaseOn("selectButton", c.button, c.modifiers);
        EXPECT_EQ(rows("renameListView"), c.expected);
        EXPECT_TRUE(button("renameButton")->isEnabled());
        form.reset();
    }
}

TEST_F(RenameListTest, AReleaseOffTheButtonDoesNothing)
{
    open();
    select("fileList", {1});
    QWidget* accept = child("selectButton");
    QTest::mousePress(accept, Qt::LeftButton);
    QTest::mouseRelease(accept, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
    QTest::mousePress(accept, Qt::RightButton);
    QTest::mouseRelease(accept, Qt::RightButton, Qt::ShiftModifier, QPoint(accept->width() + 5, 2));
    EXPECT_TRUE(rows("renameListView").empty());
    EXPECT_FALSE(button("renameButton")->isEnabled());
}

TEST_F(RenameListTest, DoubleClicksAddToAndRemoveFromTheRenameList)
{
    open();
    select("fileList", {0, 4});
    doubleClickRow("fileList", 2); // the press makes the double-clicked file the choice
    EXPECT_EQ(rows("renameListView"), std::vector<std::string>{"IMG_10.JPG"});
    select("fileList", {0, 1});
    releaseOn("selectButton");
    ASSERT_EQ(rows("renameListView"),
              (std::vector<std::string>{"IMG_10.JPG", "IMG_1.JPG", "IMG_2.JPG"}));

    doubleClickRow("renameListView", 1);
    EXPECT_EQ(rows("renameListView"), (std::vector<std::string>{"IMG_10.JPG", "IMG_2.JPG"}));
    EXPECT_EQ(rows("numberList"), numbers({1, 2}));
    EXPECT_TRUE(button("renameButton")->isEnabled());
}

TEST_F(RenameListTest, ARemovalKeepsTheOrderAndRestartsTheNumbersAtTheStart)
{
    open();
    shiftRelease("selectButton");
    setText("startBox", "10");
    select("renameListView", {0, 2, 4});
    releaseOn("unselectButton");
    EXPECT_EQ(rows("renameListView"), (std::vector<std::string>{"IMG_2.JPG", "notes.txt"}));
    EXPECT_EQ(rows("numberList"), numbers({10, 11}));
    EXPECT_TRUE(selectedRows("renameListView").empty());
    EXPECT_TRUE(button("renameButton")->isEnabled());
    // Nothing is put back into the file list, which never lost anything.
    EXPECT_EQ(rows("fileList"), kAll);

    // Nothing chosen: nothing removed, the column not rebuilt, RENAME left alone.
    setText("startBox", "20");
    releaseOn("unselectButton");
    EXPECT_EQ(rows("renameListView").size(), 2u);
    EXPECT_EQ(rows("numberList"), numbers({10, 11}));
    EXPECT_TRUE(button("renameButton")->isEnabled());

    // A removal that leaves the list empty disables RENAME.
    select("renameListView", {0, 1});
    releaseOn("unselectButton", Qt::RightButton);
    EXPECT_TRUE(rows("renameListView").empty());
    EXPECT_TRUE(rows("numberList").empty());
    EXPECT_FALSE(button("renameButton")->isEnabled());
}

TEST_F(RenameListTest, ShiftUnselectEmptiesBothListsAndDisablesRename)
{
    open();
    shiftRelease("selectButton");
    select("renameListView", {1});
    shiftRelease("unselectButton");
    EXPECT_TRUE(rows("renameListView").empty());
    EXPECT_TRUE(rows("numberList").empty());
    EXPECT_FALSE(button("renameButton")->isEnabled());

    // On an empty list too, and a later add still works: the duplicate check forgot them.
    shiftRelease("unselectButton");
    EXPECT_FALSE(button("renameButton")->isEnabled());
    select("fileList", {0});
    releaseOn("selectButton");
    EXPECT_EQ(rows("renameListView"), std::vector<std::string>{"IMG_1.JPG"});
}

// Every reading of the directory voids the rename list; an empty one is left alone (its views
// are not reset, laid out and drawn again), a full one is emptied with its column.
TEST_F(RenameListTest, AReadingEmptiesTheRenameListAndLeavesAnEmptyOneAlone)
{
    open();
    QSignalSpy namesReset(list("renameListView")->model(), &QAbstractItemModel::modelReset);
    QSignalSpy numbersReset(list("numberList")->model(), &QAbstractItemModel::modelReset);
    form->readDirectory();
    EXPECT_EQ(namesReset.count(), 0);
    EXPECT_EQ(numbersReset.count(), 0);

    select("fileList", {1, 2});
    releaseOn("selectButton");
    ASSERT_EQ(rows("renameListView").size(), 2u);
    form->readDirectory();
    EXPECT_TRUE(rows("renameListView").empty());
    EXPECT_TRUE(rows("numberList").empty());
}

TEST_F(RenameListTest, TheColumnStaysStaleAfterAnEditUntilTheNextAddOrRemove)
{
    open();
    select("fileList", {0, 1});
    releaseOn("selectButton");
    ASSERT_EQ(rows("numberList"), numbers({1, 2}));

    setText("startBox", "5");
    setText("incrementBox", "3");
    EXPECT_EQ(rows("numberList"), numbers({1, 2}));
    // Clicking the lists aligns them and rebuilds nothing.
    clickRow("renameListView", 1);
    clickRow("numberList", 0);
    EXPECT_EQ(rows("numberList"), numbers({1, 2}));
    // A press with nothing chosen offers nothing, so it does not rebuild either.
    select("fileList", {});
    releaseOn("selectButton");
    EXPECT_EQ(rows("numberList"), numbers({1, 2}));

    // A press whose chosen files are all listed offers them: every offer rebuilds.
    select("fileList", {1, 0});
    releaseOn("selectButton");
    EXPECT_EQ(rows("renameListView"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG"}));
    EXPECT_EQ(rows("numberList"), numbers({5, 8}));

    // One listed file offered again appends nothing and rebuilds; redrawNumbers rebuilds
    // from the texts as they stand now.
    setText("startBox", "0007");
    select("fileList", {0});
    releaseOn("selectButton");
    EXPECT_EQ(rows("renameListView"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG"}));
    EXPECT_EQ(rows("numberList"), numbers({7, 10}));
    setText("incrementBox", "-2.5"); // rounds half to even: -2
    form->redrawNumbers();
    EXPECT_EQ(rows("numberList"), numbers({7, 5}));
}

TEST_F(RenameListTest, TheColumnShowsThePreviewNumberOfEveryRow)
{
    struct Case
    {
        const char* start;
        const char* increment;
        std::vector<std::string> expected;
    };
    // The start as read, then the increment rounded to a whole number (a half to the even
    // one) added row by row; a sign position in front, no zeros, no prefix.
    const Case cases[] = {
        {"0001", "0001", {" 1", " 2", " 3", " 4", " 5"}},
        {"0.1", "1", {" 0.1", " 1.1", " 2.1", " 3.1", " 4.1"}},
        {"2.5", "2.5", {" 2.5", " 4.5", " 6.5", " 8.5", " 10.5"}},
        {"-3", "-1", {"-3", "-4", "-5", "-6", "-7"}},
        {"abc", "x", {" 0", " 0", " 0", " 0", " 0"}},
        {"32766", "1", {" 32766", " 32767", " 32768", " 32769", " 32770"}},
        {"1E20", "-7", {" 1E+20", " 1E+20", " 1E+20", " 1E+20", " 1E+20"}},
        {"0003", "-1.5", {" 3", " 1", "-1", "-3", "-5"}},
        {"&H10", "3", {" 16", " 19", " 22", " 25", " 28"}},
        {" 1 000", "+250", {" 1000", " 1250", " 1500", " 1750", " 2000"}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.increment);
        setText("startBox", c.start);
        setText("incrementBox", c.increment);
        shiftRelease("unselectButton");
        shiftRelease("selectButton");
        const std::vector<std::string>& expected = c.expected;
        // What the column shows, read before its rows are asked for as texts.
        QAbstractItemModel* model = list("numberList")->model();
        ASSERT_EQ(model->rowCount(), 5);
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(model->data(model->index(r, 0)).toString().toStdString(),
                      expected[std::size_t(r)]);
        EXPECT_EQ(rows("numberList"), expected);
    }
}

TEST_F(RenameListTest, APressWithNothingChosenStillChecksTheIncrementAndEnablesRename)
{
    open();
    // Empty list, nothing chosen: there is no number to check, so no warning about negative
    // names that do not exist (start minus increment would be 0 - 1).
    setText("startBox", "0000");
    setText("incrementBox", "1");
    releaseOn("selectButton");
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_FALSE(button("renameButton")->isEnabled());
    EXPECT_TRUE(rows("numberList").empty());

    setText("startBox", "0001");
    select("fileList", {0, 1});
    releaseOn("selectButton");
    ASSERT_TRUE(prompter.shown().empty());
    // Only a press can enable RENAME again; nothing is chosen, the list is not empty.
    button("renameButton")->setEnabled(false);
    setText("incrementBox", "-5"); // the last number becomes 1 - 5
    select("fileList", {});
    releaseOn("selectButton");
    EXPECT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(button("renameButton")->isEnabled());
    EXPECT_EQ(rows("numberList"), numbers({1, 2}));
}

TEST_F(RenameListTest, AddingWarnsWhenTheLastNumberWouldBeNegativeAndKeepsTheEntries)
{
    const std::string title = std::string(20, ' ') + "INVALID INCREMENT VALUE";
    const std::string text = std::string(40, ' ') + "ERROR" + "\r" + "\r" + std::string(4, ' ') +
                             "INCREMENT value will produce NEGATIVE target file names!" +
                             std::string(7, ' ') + "\r" + std::string(17, ' ') +
                             "Change it or choose more files to rename!";
    struct Case
    {
        std::initializer_list<int> chosen;
        bool warned;
        std::vector<std::string> column;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, false, numbers({3, 2, 1, 0})},
        {{0, 1, 2, 3, 4}, true, numbers({3, 2, 1, 0, -1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.size());
        prompter.clear();
        open();
        setText("startBox", "0003");
        setText("incrementBox", "-1");
        select("fileList", c.chosen);
        releaseOn("selectButton");
        EXPECT_EQ(rows("renameListView").size(), c.chosen.size());
        EXPECT_EQ(rows("numberList"), c.column);
        if (c.warned) {
            ASSERT_EQ(prompter.shown().size(), 1u);
            EXPECT_EQ(prompter.shown()[0].title, title);
            EXPECT_EQ(prompter.shown()[0].text, text);
            EXPECT_EQ(prompter.shown()[0].style, 48);
        } else {
            EXPECT_TRUE(prompter.shown().empty());
        }
        EXPECT_TRUE(button("renameButton")->isEnabled());
        form.reset();
    }
}

TEST_F(RenameListTest, AddingWarnsWhenAnyNumberOfTheRunWouldBeNegative)
{
    // The run's own numbers are checked, not only the rounded last one: in the first two cases
    // that one is not negative, yet the run would write a negative number without its sign,
    // repeating a name given before.
    struct Case
    {
        const char* start;
        const char* increment;
        std::initializer_list<int> chosen;
        bool warned;
    };
    const Case cases[] = {
        {"0001", "-0.5", {0, 1, 2, 3}, true},  // 1, 0.5, 0, -0.5
        {"-0003", "1", {0, 1, 2, 3, 4}, true}, // -3 .. 1
        {"-0003", "1", {0}, true},
        {"0003", "-1", {0, 1, 2, 3}, false}, // down to 0 and no further
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.increment);
        prompter.clear();
        open();
        setText("startBox", c.start);
        setText("incrementBox", c.increment);
        select("fileList", c.chosen);
        releaseOn("selectButton");
        EXPECT_EQ(rows("renameListView").size(), c.chosen.size()) << "the entries stay";
        ASSERT_EQ(prompter.shown().size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(prompter.shown()[0].title, incrementErrorTitle());
        }
        form.reset();
    }
}

TEST_F(RenameListTest, TheKeyboardActsOnSelectAndUnselectAsAMouseReleaseWithOrWithoutShift)
{
    // The file list holds IMG_1, IMG_2, IMG_10, notes.txt, README; rows 0 and 2 are chosen
    // in the file list, row 1 in a rename list that holds all five.
    enum Action
    {
        Space,
        Enter,
        AccessKey,
    };
    struct Case
    {
        Action action;
        bool shift;
        const char* button;
        std::vector<std::string> renameList;
    };
    const std::vector<std::string> all{"IMG_1.JPG", "IMG_2.JPG", "IMG_10.JPG", "notes.txt",
                                       "README"};
    const Case cases[] = {
        {Space, false, "selectButton", {"IMG_1.JPG", "IMG_10.JPG"}},
        {Space, true, "selectButton", all},
        {Enter, false, "selectButton", {"IMG_1.JPG", "IMG_10.JPG"}},
        {Enter, true, "selectButton", all},
        {AccessKey, false, "selectButton", {"IMG_1.JPG", "IMG_10.JPG"}},
        {AccessKey, true, "selectButton", all},
        {Space, false, "unselectButton", {"IMG_1.JPG", "IMG_10.JPG", "notes.txt", "README"}},
        {Space, true, "unselectButton", {}},
        {Enter, false, "unselectButton", {"IMG_1.JPG", "IMG_10.JPG", "notes.txt", "README"}},
        {Enter, true, "unselectButton", {}},
        {AccessKey, false, "unselectButton", {"IMG_1.JPG", "IMG_10.JPG", "notes.txt", "README"}},
        {AccessKey, true, "unselectButton", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " action " + std::to_string(c.action) +
                     (c.shift ? " with Shift" : ""));
        open();
        const bool removing = std::string(c.button) == "unselectButton";
        if (removing) {
            shiftRelease("selectButton");
            ASSERT_EQ(rows("renameListView"), all);
            select("renameListView", {1});
        }
        select("fileList", {0, 2});
        QPushButton* b = button(c.button);
        const Qt::KeyboardModifiers shift = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
        switch (c.action) {
        case Space:
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Space, shift);
            break;
        case Enter:
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Return, shift);
            break;
        case AccessKey:
            child("prefixBox")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), removing ? Qt::Key_U : Qt::Key_S,
                            Qt::AltModifier | shift);
            EXPECT_EQ(QApplication::focusWidget(), b) << "the access key reaches the button";
            break;
        }
        EXPECT_EQ(rows("renameListView"), c.renameList);
        EXPECT_EQ(rows("numberList").size(), c.renameList.size());
        EXPECT_EQ(form->extensionDialog(), nullptr) << "RENAME was not pressed";
        if (c.action == AccessKey) {
            // Acted on once: no delayed click of the button follows.
            select("fileList", {});
            QTest::qWait(200);
            EXPECT_EQ(rows("renameListView"), c.renameList);
        }
        form.reset();
    }
}

TEST_F(RenameListTest, ShiftHeldAsSpaceGoesDownCountsAlsoWhenItIsLetGoFirst)
{
    open();
    select("fileList", {0});
    QPushButton* b = button("selectButton");
    b->setFocus();
    QTest::keyPress(b, Qt::Key_Space, Qt::ShiftModifier);
    QTest::keyRelease(b, Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(rows("renameListView"), kAll);
}

// Files dropped from a file manager, with the MIME data a file manager gives.
class DropTest : public RenameListTest
{
protected:
    void SetUp() override
    {
        RenameListTest::SetUp();
        fs.addFile("/home/user/photos", "DSC_7.JPG");
        fs.addFile("/home/user/photos", "DSC_8.JPG");
        fs.addFile("/home/user", ".hidden.jpg");
    }

    // Drags `paths` over the rename list and drops them there; whether the list took them.
    bool drop(std::initializer_list<const char*> paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const char* p : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromUtf8(p)));
        data.setUrls(urls);
        QWidget* target = list("renameListView")->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
};

TEST_F(DropTest, DroppedFilesAreAddedInTheOrderDroppedAsSelectWouldAddThem)
{
    open();
    ASSERT_TRUE(drop({"/home/user/notes.txt", "/home/user/IMG_2.JPG", "/home/user/IMG_1.JPG"}));
    EXPECT_EQ(rows("renameListView"),
              (std::vector<std::string>{"notes.txt", "IMG_2.JPG", "IMG_1.JPG"}));
    EXPECT_EQ(rows("numberList"), numbers({1, 2, 3}));
    EXPECT_TRUE(button("renameButton")->isEnabled());

    // Listed ones are skipped, a name dropped twice counts once, a hidden one is not in the
    // file list and is said so.
    ASSERT_TRUE(drop({"/home/user/IMG_1.JPG", "/home/user/README", "/home/user/README",
                      "/home/user/.hidden.jpg"}));
    EXPECT_EQ(rows("renameListView"),
              (std::vector<std::string>{"notes.txt", "IMG_2.JPG", "IMG_1.JPG", "README"}));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].title, "Quillet 1.32");
    EXPECT_EQ(prompter.shown()[0].text, "1 of the dropped files are not in the file list (hidden, "
                                        "or not matching the pattern) and were not added.");

    // The increment is checked as after SELECT.
    prompter.clear();
    setText("startBox", "0001");
    setText("incrementBox", "-1");
    ASSERT_TRUE(drop({"/home/user/IMG_10.JPG"}));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].title, incrementErrorTitle());
}

TEST_F(DropTest, FilesOfAnotherDirectoryMoveTheBrowserThereFirst)
{
    open();
    select("fileList", {0});
    releaseOn("selectButton");
    ASSERT_TRUE(drop({"/home/user/photos/DSC_8.JPG", "/home/user/photos/DSC_7.JPG"}));
    EXPECT_EQ(form->fileListDirectory(), "/home/user/photos");
    EXPECT_EQ(rows("fileList"), (std::vector<std::string>{"DSC_7.JPG", "DSC_8.JPG"}));
    EXPECT_EQ(rows("renameListView"), (std::vector<std::string>{"DSC_8.JPG", "DSC_7.JPG"}))
        << "the lists were emptied first, then the drop added in its order";
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(DropTest, FilesOfSeveralDirectoriesAreRefusedAndAFolderIsOpened)
{
    open();
    select("fileList", {0});
    releaseOn("selectButton");
    const std::vector<std::string> before = rows("renameListView");
    ASSERT_TRUE(drop({"/home/user/IMG_1.JPG", "/home/user/photos/DSC_7.JPG"}));
    EXPECT_EQ(rows("renameListView"), before);
    EXPECT_EQ(form->fileListDirectory(), "/home/user");
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, "The dropped files come from several directories.\r"
                                        "Drop the files of one directory at a time.");

    prompter.clear();
    ASSERT_TRUE(drop({"/home/user/photos"}));
    EXPECT_EQ(form->fileListDirectory(), "/home/user/photos");
    EXPECT_EQ(rows("fileList"), (std::vector<std::string>{"DSC_7.JPG", "DSC_8.JPG"}));
    EXPECT_TRUE(rows("renameListView").empty());
    EXPECT_TRUE(prompter.shown().empty());

    // Text that is no file is not taken at all.
    QMimeData text;
    text.setText("IMG_1.JPG");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list("renameListView")->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

class AlignTest : public RenameListTest
{
protected:
    void SetUp() override
    {
        RenameListTest::SetUp();
        char name[16];
        for (int i = 0; i < 60; ++i) {
            std::snprintf(name, sizeof name, "A%02d.TXT", i);
            fs.addFile("/home/user", name);
        }
    }

    QScrollBar* bar(const char* name) { return list(name)->verticalScrollBar(); }

    // The views lay out new rows from the event loop, as they would between two user actions.
    void fillAndLayOut()
    {
        shiftRelease("selectButton");
        QCoreApplication::processEvents();
        ASSERT_EQ(rows("renameListView").size(), 65u);
        ASSERT_GT(bar("renameListView")->maximum(), 40);
        ASSERT_EQ(bar("numberList")->maximum(), bar("renameListView")->maximum());
    }
};

TEST_F(AlignTest, AClickOnEitherListGivesTheOtherItsFirstVisibleRowAndNothingElse)
{
    open();
    fillAndLayOut();
    clickRow("numberList", 2);
    const std::vector<int> numberChoice{2};
    ASSERT_EQ(selectedRows("numberList"), numberChoice);

    // Scrolling alone moves only the scrolled list.
    bar("renameListView")->setValue(20);
    EXPECT_EQ(bar("numberList")->value(), 0);

    QSignalSpy renClicks(list("renameListView"), &QAbstractItemView::clicked);
    QSignalSpy numberClicks(list("numberList"), &QAbstractItemView::clicked);
    clickRow("renameListView", 22);
    EXPECT_EQ(bar("renameListView")->value(), 20);
    EXPECT_EQ(bar("numberList")->value(), 20);
    EXPECT_EQ(selectedRows("numberList"), numberChoice);
    EXPECT_EQ(selectedRows("renameListView"), std::vector<int>{22});

    bar("numberList")->setValue(35);
    EXPECT_EQ(bar("renameListView")->value(), 20);
    clickRow("numberList", 37);
    EXPECT_EQ(bar("renameListView")->value(), 35);
    EXPECT_EQ(selectedRows("renameListView"), std::vector<int>{22});
    // Setting the other list's first row raised no click there.
    EXPECT_EQ(renClicks.count(), 1);
    EXPECT_EQ(numberClicks.count(), 1);
}

TEST_F(AlignTest, WithLongNamesBothListsShowTheSameRowsAtTheBottomAndEveryNameIsElided)
{
    // Names far wider than either list, the first short so that a list sizing its rows by
    // the first name would elide and one sizing them by the widest would scroll sideways.
    fs.files["/home/user"].clear();
    fs.addFile("/home/user", "A.TXT");
    for (int i = 0; i < 40; ++i) {
        char head[8];
        std::snprintf(head, sizeof head, "B%02d", i);
        fs.addFile("/home/user", head + std::string(300, 'x') + ".TXT");
    }
    open();
    shiftRelease("selectButton");
    QCoreApplication::processEvents();
    ASSERT_EQ(rows("renameListView").size(), 41u);

    for (const char* name : {"fileList", "renameListView", "numberList"}) {
        SCOPED_TRACE(name);
        QListView* view = list(name);
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
        EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).width(), view->viewport()->width());
    }
    // The whole name is in the tooltips, which the rows cut short: the file list's, and the
    // rename list's, which tells the new name after it.
    const std::string whole = "B00" + std::string(300, 'x') + ".TXT";
    EXPECT_EQ(list("fileList")->model()->index(1, 0).data(Qt::ToolTipRole).toString().toStdString(),
              whole);
    EXPECT_EQ(
        list("renameListView")->model()->index(1, 0).data(Qt::ToolTipRole).toString().toStdString(),
        whole + " \u2192 UNTITLED0002.TXT");

    // Scrolled to the bottom from either side, the top row of both lists is the same row.
    for (const char* clicked : {"renameListView", "numberList"}) {
        SCOPED_TRACE(clicked);
        QListView* view = list(clicked);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        clickRow(clicked, 40);
        const int renTop = list("renameListView")->indexAt(QPoint(2, 2)).row();
        const int numberTop = list("numberList")->indexAt(QPoint(2, 2)).row();
        EXPECT_GT(renTop, 0);
        EXPECT_EQ(renTop, numberTop);
        const int renBottom =
            list("renameListView")
                ->indexAt(QPoint(2, list("renameListView")->viewport()->height() - 2))
                .row();
        const int numberBottom =
            list("numberList")
                ->indexAt(QPoint(2, list("numberList")->viewport()->height() - 2))
                .row();
        EXPECT_EQ(renBottom, numberBottom);
    }
}

TEST_F(AlignTest, ARemovalKeepsTheFirstVisibleRowOnTheSameEntry)
{
    open();
    fillAndLayOut();
    bar("renameListView")->setValue(30);
    const std::string top = rows("renameListView")[30];
    select("renameListView", {3, 5, 40});
    releaseOn("unselectButton");
    ASSERT_EQ(rows("renameListView").size(), 62u);
    EXPECT_EQ(rows("renameListView")[std::size_t(bar("renameListView")->value())], top);
}

// A prompter that notes the main window's pointer whenever a box opens.
class PointerSpyPrompter : public Prompter
{
public:
    PointerSpyPrompter(Prompter& inner, std::function<QWidget*()> window)
        : m_inner(inner), m_window(std::move(window))
    {
    }

    std::optional<int> show(const std::string& title, const std::string& text, int style) override
    {
        shapes.push_back(m_window()->cursor().shape());
        return m_inner.show(title, text, style);
    }

    std::vector<Qt::CursorShape> shapes;

private:
    Prompter& m_inner;
    std::function<QWidget*()> m_window;
};

class BusyPointerTest : public RenameListTest
{
protected:
    void openWithSpy()
    {
        form = std::make_unique<MainWindow>(fs, spy, [this] { ++quitCalls; });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
    }

    // A window keeps WA_SetCursor after unsetCursor(); its shape is what the user sees.
    bool pointerIsDefault() const { return form->cursor().shape() == Qt::ArrowCursor; }

    PointerSpyPrompter spy{prompter, [this] { return static_cast<QWidget*>(form.get()); }};
};

TEST_F(BusyPointerTest, AddingAndRemovingShowTheHourglassAndRestoreTheDefault)
{
    openWithSpy();
    ASSERT_TRUE(pointerIsDefault());
    std::vector<Qt::CursorShape> duringChange;
    QAbstractItemModel* renModel = list("renameListView")->model();
    auto note = [&] { duringChange.push_back(form->cursor().shape()); };
    QObject::connect(renModel, &QAbstractItemModel::rowsInserted, note);
    QObject::connect(renModel, &QAbstractItemModel::modelReset, note);

    setText("startBox", "0003");
    setText("incrementBox", "-1");
    shiftRelease("selectButton"); // five files: the warning opens while the hourglass is shown
    EXPECT_TRUE(pointerIsDefault());
    EXPECT_EQ(spy.shapes, std::vector<Qt::CursorShape>{Qt::WaitCursor});

    select("renameListView", {1});
    releaseOn("unselectButton");
    EXPECT_TRUE(pointerIsDefault());
    shiftRelease("unselectButton");
    EXPECT_TRUE(pointerIsDefault());
    EXPECT_EQ(duringChange, std::vector<Qt::CursorShape>(3, Qt::WaitCursor));
}

// Every row of the rename list and of the number column tells, in its tooltip and to
// assistive technology, the name a run would give it now: it follows the boxes as they are
// typed and the extension rule last used, while the number column keeps its own numbers.
TEST_F(RenameListTest, EveryRowTellsTheNameARunWouldGiveIt)
{
    open();
    select("fileList", {0, 1});
    releaseOn("selectButton");
    ASSERT_EQ(rows("renameListView"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG"}));
    // The tooltip, and the description assistive technology reads with the row.
    auto told = [&](const char* view, int row) {
        const QModelIndex index = list(view)->model()->index(row, 0);
        const QString tip = index.data(Qt::ToolTipRole).toString();
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(), tip) << view;
        return tip.toStdString();
    };
    // What the rows' accessible cells answer is that description.
    for (const char* view : {"renameListView", "numberList"}) {
        QAccessibleInterface* cell =
            QAccessible::queryAccessibleInterface(list(view))->tableInterface()->cellAt(1, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Description).toStdString(),
                  "IMG_2.JPG \u2192 UNTITLED0002.JPG")
            << view;
    }
    const std::string arrow = " \u2192 ";
    for (const char* view : {"renameListView", "numberList"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(told(view, 1), "IMG_2.JPG" + arrow + "UNTITLED0002.JPG");
    }

    setText("prefixBox", "HOLIDAY");
    setText("startBox", "0006");
    for (const char* view : {"renameListView", "numberList"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(told(view, 0), "IMG_1.JPG" + arrow + "HOLIDAY0006.JPG");
        EXPECT_EQ(told(view, 1), "IMG_2.JPG" + arrow + "HOLIDAY0007.JPG");
    }
    EXPECT_EQ(rows("numberList"), numbers({1, 2}));

    // A run with the rule "png" that stops at once: the rows keep their files and now tell
    // the names of that rule.
    fs.addFile("/home/user", "HOLIDAY0006.png");
    QTest::mouseClick(button("renameButton"), Qt::LeftButton);
    ASSERT_NE(form->extensionDialog(), nullptr);
    form->extensionDialog()->extensionBox()->setText("png");
    QTest::mouseClick(form->extensionDialog()->findChild<QPushButton*>("renameButton"),
                      Qt::LeftButton);
    ASSERT_EQ(rows("renameListView"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG"}));
    EXPECT_EQ(told("renameListView", 1), "IMG_2.JPG" + arrow + "HOLIDAY0007.png");

    setText("prefixBox", ".h");
    EXPECT_EQ(told("numberList", 0), "IMG_1.JPG" + arrow + ".h0006.png (a hidden name)");
}

} // namespace
} // namespace quillet::testing
