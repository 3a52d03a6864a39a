// The rename list and its number column: adding and removing through the two buttons and
// the double-clicks, when the column is rebuilt, the increment warning, RENAME's enabled
// state, the aligning clicks, the 32767-entry limit and the busy pointer.
#include "rename/target_names.h"
#include "support/select_form_fixture.h"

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

class RenameListTest : public SelectFormTest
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
    select("NameList", {3});
    releaseOn("Accept");
    EXPECT_EQ(rows("RenFiles"), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(rows("List1"), numbers({1}));
    ASSERT_TRUE(button("Renomear")->isEnabled());

    select("NameList", {4, 1});
    shiftRelease("Accept");
    // notes.txt keeps its place; the others follow in file-list order, selected or not.
    EXPECT_EQ(rows("RenFiles"), (std::vector<std::string>{"notes.txt", "IMG_1.JPG", "IMG_2.JPG",
                                                          "IMG_10.JPG", "README"}));
    EXPECT_EQ(rows("List1"), numbers({1, 2, 3, 4, 5}));
    // The files are copied: the file list and its selection stay as they were.
    EXPECT_EQ(rows("NameList"), kAll);
    EXPECT_EQ(selectedRows("NameList"), (std::vector<int>{1, 4}));

    // Once everything is listed, a further Shift add changes nothing.
    shiftRelease("Accept");
    EXPECT_EQ(rows("RenFiles").size(), 5u);
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(RenameListTest, BatchesKeepTheirOrderEachInFileListOrder)
{
    open();
    select("NameList", {4, 0});
    releaseOn("Accept");
    select("NameList", {3, 1});
    releaseOn("Accept");
    select("NameList", {2, 0}); // IMG_1.JPG is listed already and keeps its first place
    releaseOn("Accept");
    EXPECT_EQ(rows("RenFiles"), (std::vector<std::string>{"IMG_1.JPG", "README", "IMG_2.JPG",
                                                          "notes.txt", "IMG_10.JPG"}));
    EXPECT_EQ(rows("List1"), numbers({1, 2, 3, 4, 5}));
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
        select("NameList", {1});
        releaseOn("Accept", c.button, c.modifiers);
        EXPECT_EQ(rows("RenFiles"), c.expected);
        EXPECT_TRUE(button("Renomear")->isEnabled());
        form.reset();
    }
}

TEST_F(RenameListTest, AReleaseOffTheButtonDoesNothing)
{
    open();
    select("NameList", {1});
    QWidget* accept = child("Accept");
    QTest::mousePress(accept, Qt::LeftButton);
    QTest::mouseRelease(accept, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
    QTest::mousePress(accept, Qt::RightButton);
    QTest::mouseRelease(accept, Qt::RightButton, Qt::ShiftModifier, QPoint(accept->width() + 5, 2));
    EXPECT_TRUE(rows("RenFiles").empty());
    EXPECT_FALSE(button("Renomear")->isEnabled());
}

TEST_F(RenameListTest, DoubleClicksAddToAndRemoveFromTheRenameList)
{
    open();
    select("NameList", {0, 4});
    doubleClickRow("NameList", 2); // the press makes the double-clicked file the choice
    EXPECT_EQ(rows("RenFiles"), std::vector<std::string>{"IMG_10.JPG"});
    select("NameList", {0, 1});
    releaseOn("Accept");
    ASSERT_EQ(rows("RenFiles"), (std::vector<std::string>{"IMG_10.JPG", "IMG_1.JPG", "IMG_2.JPG"}));

    doubleClickRow("RenFiles", 1);
    EXPECT_EQ(rows("RenFiles"), (std::vector<std::string>{"IMG_10.JPG", "IMG_2.JPG"}));
    EXPECT_EQ(rows("List1"), numbers({1, 2}));
    EXPECT_TRUE(button("Renomear")->isEnabled());
}

TEST_F(RenameListTest, ARemovalKeepsTheOrderAndRestartsTheNumbersAtTheStart)
{
    open();
    shiftRelease("Accept");
    setText("StNumber", "10");
    select("RenFiles", {0, 2, 4});
    releaseOn("Desmarcar");
    EXPECT_EQ(rows("RenFiles"), (std::vector<std::string>{"IMG_2.JPG", "notes.txt"}));
    EXPECT_EQ(rows("List1"), numbers({10, 11}));
    EXPECT_TRUE(selectedRows("RenFiles").empty());
    EXPECT_TRUE(button("Renomear")->isEnabled());
    // Nothing is put back into the file list, which never lost anything.
    EXPECT_EQ(rows("NameList"), kAll);

    // Nothing chosen: nothing removed, the column not rebuilt, RENAME left alone.
    setText("StNumber", "20");
    releaseOn("Desmarcar");
    EXPECT_EQ(rows("RenFiles").size(), 2u);
    EXPECT_EQ(rows("List1"), numbers({10, 11}));
    EXPECT_TRUE(button("Renomear")->isEnabled());

    // A removal that leaves the list empty disables RENAME.
    select("RenFiles", {0, 1});
    releaseOn("Desmarcar", Qt::RightButton);
    EXPECT_TRUE(rows("RenFiles").empty());
    EXPECT_TRUE(rows("List1").empty());
    EXPECT_FALSE(button("Renomear")->isEnabled());
}

TEST_F(RenameListTest, ShiftUnselectEmptiesBothListsAndDisablesRename)
{
    open();
    shiftRelease("Accept");
    select("RenFiles", {1});
    shiftRelease("Desmarcar");
    EXPECT_TRUE(rows("RenFiles").empty());
    EXPECT_TRUE(rows("List1").empty());
    EXPECT_FALSE(button("Renomear")->isEnabled());

    // On an empty list too, and a later add still works: the duplicate check forgot them.
    shiftRelease("Desmarcar");
    EXPECT_FALSE(button("Renomear")->isEnabled());
    select("NameList", {0});
    releaseOn("Accept");
    EXPECT_EQ(rows("RenFiles"), std::vector<std::string>{"IMG_1.JPG"});
}

TEST_F(RenameListTest, TheColumnStaysStaleAfterAnEditUntilTheNextAddOrRemove)
{
    open();
    select("NameList", {0, 1});
    releaseOn("Accept");
    ASSERT_EQ(rows("List1"), numbers({1, 2}));

    setText("StNumber", "5");
    setText("IncrementValue", "3");
    EXPECT_EQ(rows("List1"), numbers({1, 2}));
    // Clicking the lists aligns them and rebuilds nothing.
    clickRow("RenFiles", 1);
    clickRow("List1", 0);
    EXPECT_EQ(rows("List1"), numbers({1, 2}));
    // A press with nothing chosen offers nothing, so it does not rebuild either.
    select("NameList", {});
    releaseOn("Accept");
    EXPECT_EQ(rows("List1"), numbers({1, 2}));

    // A press whose chosen files are all listed offers them: every offer rebuilds.
    select("NameList", {1, 0});
    releaseOn("Accept");
    EXPECT_EQ(rows("RenFiles"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG"}));
    EXPECT_EQ(rows("List1"), numbers({5, 8}));

    // One listed file offered again appends nothing and rebuilds; RedrawNumbers rebuilds
    // from the texts as they stand now.
    setText("StNumber", "0007");
    select("NameList", {0});
    releaseOn("Accept");
    EXPECT_EQ(rows("RenFiles"), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG"}));
    EXPECT_EQ(rows("List1"), numbers({7, 10}));
    setText("IncrementValue", "-2.5"); // rounds half to even: -2
    form->RedrawNumbers();
    EXPECT_EQ(rows("List1"), numbers({7, 5}));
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
        setText("StNumber", c.start);
        setText("IncrementValue", c.increment);
        shiftRelease("Desmarcar");
        shiftRelease("Accept");
        const std::vector<std::string>& expected = c.expected;
        // What the column shows, read before its rows are asked for as texts.
        QAbstractItemModel* model = list("List1")->model();
        ASSERT_EQ(model->rowCount(), 5);
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(model->data(model->index(r, 0)).toString().toStdString(),
                      expected[std::size_t(r)]);
        EXPECT_EQ(rows("List1"), expected);
    }
}

TEST_F(RenameListTest, APressWithNothingChosenStillChecksTheIncrementAndEnablesRename)
{
    open();
    // Empty list, nothing chosen: there is no number to check, so no warning about negative
    // names that do not exist (start minus increment would be 0 - 1).
    setText("StNumber", "0000");
    setText("IncrementValue", "1");
    releaseOn("Accept");
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_FALSE(button("Renomear")->isEnabled());
    EXPECT_TRUE(rows("List1").empty());

    setText("StNumber", "0001");
    select("NameList", {0, 1});
    releaseOn("Accept");
    ASSERT_TRUE(prompter.shown().empty());
    // Only a press can enable RENAME again; nothing is chosen, the list is not empty.
    button("Renomear")->setEnabled(false);
    setText("IncrementValue", "-5"); // the last number becomes 1 - 5
    select("NameList", {});
    releaseOn("Accept");
    EXPECT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(button("Renomear")->isEnabled());
    EXPECT_EQ(rows("List1"), numbers({1, 2}));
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
        setText("StNumber", "0003");
        setText("IncrementValue", "-1");
        select("NameList", c.chosen);
        releaseOn("Accept");
        EXPECT_EQ(rows("RenFiles").size(), c.chosen.size());
        EXPECT_EQ(rows("List1"), c.column);
        EXPECT_EQ(form->Confere(), c.warned ? -1 : 0);
        if (c.warned) {
            ASSERT_EQ(prompter.shown().size(), 1u);
            EXPECT_EQ(prompter.shown()[0].title, title);
            EXPECT_EQ(prompter.shown()[0].text, text);
            EXPECT_EQ(prompter.shown()[0].style, 48);
        } else {
            EXPECT_TRUE(prompter.shown().empty());
        }
        EXPECT_TRUE(button("Renomear")->isEnabled());
        form.reset();
    }
}

TEST_F(RenameListTest, AddingWarnsWhenAnyNumberOfTheRunWouldBeNegative)
{
    // Numbers whose rounded last value is not negative but which the run would write without
    // their sign, repeating a name given before.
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
        setText("StNumber", c.start);
        setText("IncrementValue", c.increment);
        select("NameList", c.chosen);
        releaseOn("Accept");
        EXPECT_EQ(rows("RenFiles").size(), c.chosen.size()) << "the entries stay";
        ASSERT_EQ(prompter.shown().size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(prompter.shown()[0].title, IncrementErrorTitle());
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
        {Space, false, "Accept", {"IMG_1.JPG", "IMG_10.JPG"}},
        {Space, true, "Accept", all},
        {Enter, false, "Accept", {"IMG_1.JPG", "IMG_10.JPG"}},
        {Enter, true, "Accept", all},
        {AccessKey, false, "Accept", {"IMG_1.JPG", "IMG_10.JPG"}},
        {AccessKey, true, "Accept", all},
        {Space, false, "Desmarcar", {"IMG_1.JPG", "IMG_10.JPG", "notes.txt", "README"}},
        {Space, true, "Desmarcar", {}},
        {Enter, false, "Desmarcar", {"IMG_1.JPG", "IMG_10.JPG", "notes.txt", "README"}},
        {Enter, true, "Desmarcar", {}},
        {AccessKey, false, "Desmarcar", {"IMG_1.JPG", "IMG_10.JPG", "notes.txt", "README"}},
        {AccessKey, true, "Desmarcar", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " action " + std::to_string(c.action) +
                     (c.shift ? " with Shift" : ""));
        open();
        const bool removing = std::string(c.button) == "Desmarcar";
        if (removing) {
            shiftRelease("Accept");
            ASSERT_EQ(rows("RenFiles"), all);
            select("RenFiles", {1});
        }
        select("NameList", {0, 2});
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
            child("FinalPreffix")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), removing ? Qt::Key_U : Qt::Key_S,
                            Qt::AltModifier | shift);
            EXPECT_EQ(QApplication::focusWidget(), b) << "the access key reaches the button";
            break;
        }
        EXPECT_EQ(rows("RenFiles"), c.renameList);
        EXPECT_EQ(rows("List1").size(), c.renameList.size());
        EXPECT_EQ(form->extensionDialog(), nullptr) << "RENAME was not pressed";
        if (c.action == AccessKey) {
            // Acted on once: no delayed click of the button follows.
            select("NameList", {});
            QTest::qWait(200);
            EXPECT_EQ(rows("RenFiles"), c.renameList);
        }
        form.reset();
    }
}

// Files dropped from a file manager, with the MIME data a file manager gives.
TEST_F(RenameListTest, ShiftHeldAsSpaceGoesDownCountsAlsoWhenItIsLetGoFirst)
{
    open();
    select("NameList", {0});
    QPushButton* b = button("Accept");
    b->setFocus();
    QTest::keyPress(b, Qt::Key_Space, Qt::ShiftModifier);
    QTest::keyRelease(b, Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(rows("RenFiles"), kAll);
}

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
        QWidget* target = list("RenFiles")->viewport();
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
    EXPECT_EQ(rows("RenFiles"), (std::vector<std::string>{"notes.txt", "IMG_2.JPG", "IMG_1.JPG"}));
    EXPECT_EQ(rows("List1"), numbers({1, 2, 3}));
    EXPECT_TRUE(button("Renomear")->isEnabled());

    // Listed ones are skipped, a name dropped twice counts once, a hidden one is not in the
    // file list and is said so.
    ASSERT_TRUE(drop({"/home/user/IMG_1.JPG", "/home/user/README", "/home/user/README",
                      "/home/user/.hidden.jpg"}));
    EXPECT_EQ(rows("RenFiles"),
              (std::vector<std::string>{"notes.txt", "IMG_2.JPG", "IMG_1.JPG", "README"}));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].title, "Quillet 1.32");
    EXPECT_EQ(prompter.shown()[0].text, "1 of the dropped files are not in the file list (hidden, "
                                        "or not matching the pattern) and were not added.");

    // The increment is checked as after SELECT.
    prompter.clear();
    setText("StNumber", "0001");
    setText("IncrementValue", "-1");
    ASSERT_TRUE(drop({"/home/user/IMG_10.JPG"}));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].title, IncrementErrorTitle());
}

TEST_F(DropTest, FilesOfAnotherDirectoryMoveTheBrowserThereFirst)
{
    open();
    select("NameList", {0});
    releaseOn("Accept");
    ASSERT_TRUE(drop({"/home/user/photos/DSC_8.JPG", "/home/user/photos/DSC_7.JPG"}));
    EXPECT_EQ(form->fileListDirectory(), "/home/user/photos");
    EXPECT_EQ(rows("NameList"), (std::vector<std::string>{"DSC_7.JPG", "DSC_8.JPG"}));
    EXPECT_EQ(rows("RenFiles"), (std::vector<std::string>{"DSC_8.JPG", "DSC_7.JPG"}))
        << "the lists were emptied first, then the drop added in its order";
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(DropTest, FilesOfSeveralDirectoriesAreRefusedAndAFolderIsOpened)
{
    open();
    select("NameList", {0});
    releaseOn("Accept");
    const std::vector<std::string> before = rows("RenFiles");
    ASSERT_TRUE(drop({"/home/user/IMG_1.JPG", "/home/user/photos/DSC_7.JPG"}));
    EXPECT_EQ(rows("RenFiles"), before);
    EXPECT_EQ(form->fileListDirectory(), "/home/user");
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, "The dropped files come from several directories.\r"
                                        "Drop the files of one directory at a time.");

    prompter.clear();
    ASSERT_TRUE(drop({"/home/user/photos"}));
    EXPECT_EQ(form->fileListDirectory(), "/home/user/photos");
    EXPECT_EQ(rows("NameList"), (std::vector<std::string>{"DSC_7.JPG", "DSC_8.JPG"}));
    EXPECT_TRUE(rows("RenFiles").empty());
    EXPECT_TRUE(prompter.shown().empty());

    // Text that is no file is not taken at all.
    QMimeData text;
    text.setText("IMG_1.JPG");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list("RenFiles")->viewport(), &enter);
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
        shiftRelease("Accept");
        QCoreApplication::processEvents();
        ASSERT_EQ(rows("RenFiles").size(), 65u);
        ASSERT_GT(bar("RenFiles")->maximum(), 40);
        ASSERT_EQ(bar("List1")->maximum(), bar("RenFiles")->maximum());
    }
};

TEST_F(AlignTest, AClickOnEitherListGivesTheOtherItsFirstVisibleRowAndNothingElse)
{
    open();
    fillAndLayOut();
    clickRow("List1", 2);
    const std::vector<int> numberChoice{2};
    ASSERT_EQ(selectedRows("List1"), numberChoice);

    // Scrolling alone moves only the scrolled list.
    bar("RenFiles")->setValue(20);
    EXPECT_EQ(bar("List1")->value(), 0);

    QSignalSpy renClicks(list("RenFiles"), &QAbstractItemView::clicked);
    QSignalSpy numberClicks(list("List1"), &QAbstractItemView::clicked);
    clickRow("RenFiles", 22);
    EXPECT_EQ(bar("RenFiles")->value(), 20);
    EXPECT_EQ(bar("List1")->value(), 20);
    EXPECT_EQ(selectedRows("List1"), numberChoice);
    EXPECT_EQ(selectedRows("RenFiles"), std::vector<int>{22});

    bar("List1")->setValue(35);
    EXPECT_EQ(bar("RenFiles")->value(), 20);
    clickRow("List1", 37);
    EXPECT_EQ(bar("RenFiles")->value(), 35);
    EXPECT_EQ(selectedRows("RenFiles"), std::vector<int>{22});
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
    shiftRelease("Accept");
    QCoreApplication::processEvents();
    ASSERT_EQ(rows("RenFiles").size(), 41u);

    for (const char* name : {"NameList", "RenFiles", "List1"}) {
        SCOPED_TRACE(name);
        QListView* view = list(name);
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
        EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).width(), view->viewport()->width());
    }
    const QString tip = list("RenFiles")->model()->index(1, 0).data(Qt::ToolTipRole).toString();
    EXPECT_EQ(tip.size(), 3 + 300 + 4) << "the whole name is in the tooltip";

    // Scrolled to the bottom from either side, the top row of both lists is the same row.
    for (const char* clicked : {"RenFiles", "List1"}) {
        SCOPED_TRACE(clicked);
        QListView* view = list(clicked);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        clickRow(clicked, 40);
        const int renTop = list("RenFiles")->indexAt(QPoint(2, 2)).row();
        const int numberTop = list("List1")->indexAt(QPoint(2, 2)).row();
        EXPECT_GT(renTop, 0);
        EXPECT_EQ(renTop, numberTop);
        const int renBottom =
            list("RenFiles")->indexAt(QPoint(2, list("RenFiles")->viewport()->height() - 2)).row();
        const int numberBottom =
            list("List1")->indexAt(QPoint(2, list("List1")->viewport()->height() - 2)).row();
        EXPECT_EQ(renBottom, numberBottom);
    }
}

TEST_F(AlignTest, ARemovalKeepsTheFirstVisibleRowOnTheSameEntry)
{
    open();
    fillAndLayOut();
    bar("RenFiles")->setValue(30);
    const std::string top = rows("RenFiles")[30];
    select("RenFiles", {3, 5, 40});
    releaseOn("Desmarcar");
    ASSERT_EQ(rows("RenFiles").size(), 62u);
    EXPECT_EQ(rows("RenFiles")[std::size_t(bar("RenFiles")->value())], top);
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
        form = std::make_unique<SelectForm>(fs, spy, [this] { ++quitCalls; });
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
    QAbstractItemModel* renModel = list("RenFiles")->model();
    auto note = [&] { duringChange.push_back(form->cursor().shape()); };
    QObject::connect(renModel, &QAbstractItemModel::rowsInserted, note);
    QObject::connect(renModel, &QAbstractItemModel::modelReset, note);

    setText("StNumber", "0003");
    setText("IncrementValue", "-1");
    shiftRelease("Accept"); // five files: the warning opens while the hourglass is shown
    EXPECT_TRUE(pointerIsDefault());
    EXPECT_EQ(spy.shapes, std::vector<Qt::CursorShape>{Qt::WaitCursor});

    select("RenFiles", {1});
    releaseOn("Desmarcar");
    EXPECT_TRUE(pointerIsDefault());
    shiftRelease("Desmarcar");
    EXPECT_TRUE(pointerIsDefault());
    EXPECT_EQ(duringChange, std::vector<Qt::CursorShape>(3, Qt::WaitCursor));
}

} // namespace
} // namespace quillet::testing
