// The RENAME button, the extension dialog's confirm, and what the window shows afterwards.
#include "platform/file_error.h"
#include "platform/prompter.h"
#include "rename/target_names.h"
#include "ui/extension_dialog.h"
#include "ui/support/main_window_fixture.h"

#include <QCursor>
#include <cerrno>
#include <optional>

namespace quillet::testing {
namespace {

const char* const kDir = "/home/user";

class RenameConfirmTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        fs.files[kDir].clear();
    }

    // Opens the window on `names`, sets the parameters and adds every file with Shift.
    void prepare(std::vector<std::string> names, const char* prefix, const char* start,
                 const char* increment)
    {
        for (const auto& n : names)
            fs.addFile(kDir, n);
        open();
        edit("prefixBox")->setText(prefix);
        edit("startBox")->setText(start);
        edit("incrementBox")->setText(increment);
        releaseOn("selectButton", Qt::LeftButton, Qt::ShiftModifier);
        prompter.clear();
    }

    ExtensionDialog* openDialog()
    {
        QTest::mouseClick(button("renameButton"), Qt::LeftButton);
        ExtensionDialog* dialog = form->extensionDialog();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // Presses the dialog's RENAME with `extensionText`; the dialog stays open only when the
    // run was called off before it started.
    void press(const char* extensionText = "*")
    {
        ExtensionDialog* dialog = form->extensionDialog() ? form->extensionDialog() : openDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->extensionBox()->setText(QString::fromUtf8(extensionText));
        QTest::mouseClick(dialog->findChild<QPushButton*>("renameButton"), Qt::LeftButton);
    }

    void confirm(const char* extensionText = "*")
    {
        press(extensionText);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->extensionDialog() == nullptr; }, 2000))
            << "the dialog stays open after the run";
    }

    // A file that appears at `name` once the run has begun, where no check could see it.
    void createdDuringTheRun(const std::string& name)
    {
        fs.onRename = [this, name](int call) {
            if (call == 0)
                fs.addFile(kDir, name);
        };
    }

    // Closes the window and empties the directory, the prompter and the rename record, so
    // that a loop's next case starts as a fresh test would.
    void resetWindow()
    {
        form.reset();
        fs.files[kDir].clear();
        fs.renameCalls = 0;
        fs.renames.clear();
        prompter.clear();
    }

    std::set<std::string> disk() const { return fs.files.at(kDir); }

    bool pointerIsDefault() const { return form->cursor().shape() == Qt::ArrowCursor; }
};

TEST_F(RenameConfirmTest, EachTargetFreedByTheRowBeforeIsRenamedAndTheListsRefreshed)
{
    prepare({"F0001", "F0002", "F0003"}, "F", "0000", "1");
    confirm();
    EXPECT_EQ(disk(), (std::set<std::string>{"F0000", "F0001", "F0002"}));
    EXPECT_EQ(fs.renames.size(), 3u);
    EXPECT_TRUE(prompter.shown().empty());
    // Read again: the file list shows the new names, the rename list and column are empty.
    EXPECT_EQ(rows("fileList"), (std::vector<std::string>{"F0000", "F0001", "F0002"}));
    EXPECT_TRUE(rows("renameListView").empty());
    EXPECT_TRUE(rows("numberList").empty());
    EXPECT_TRUE(pointerIsDefault());
}

TEST_F(RenameConfirmTest, ARunGivingHiddenNamesShowsHiddenEntriesSoTheFilesStayInView)
{
    prepare({"A.TXT", "B.TXT"}, ".", "1", "1");
    confirm();
    EXPECT_EQ(disk(), (std::set<std::string>{".1.TXT", ".2.TXT"}));
    EXPECT_EQ(rows("fileList"), (std::vector<std::string>{".1.TXT", ".2.TXT"}));
}

TEST_F(RenameConfirmTest, ATargetTakenDuringTheRunStopsItAtItsRowAndNothingIsRefreshed)
{
    prepare({"F0001", "F0002", "F0003"}, "F", "0005", "1");
    // Made by another program after the check, as the first rename goes.
    createdDuringTheRun("F0006");
    confirm();
    EXPECT_EQ(disk(), (std::set<std::string>{"F0005", "F0006", "F0002", "F0003"}));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].title, "DISK ERROR");
    EXPECT_EQ(prompter.shown()[0].style, 48);
    EXPECT_EQ(prompter.shown()[0].text, *fileErrorMessage(58));
    EXPECT_EQ(rows("renameListView"), (std::vector<std::string>{"F0002", "F0003"}));
    EXPECT_EQ(rows("numberList").size(), 2u);
    EXPECT_TRUE(pointerIsDefault());
}

// A run bound to stop is told before anything is renamed: one box names the row, its old and
// new name and why; Enter renames the files above it, Esc nothing. Where the first row is the
// one, nothing is the default and the only way on.
TEST_F(RenameConfirmTest, ARunBoundToStopIsToldBeforeAnythingIsRenamed)
{
    struct Case
    {
        const char* why;
        std::vector<std::string> files;
        std::string prefix;
        const char* startBefore;
        const char* increment;
        std::vector<std::string> others; // in the directory, not in the rename list
        std::optional<int> answer;       // nothing: the box's default (Enter)
        std::string text;
        int style;
        std::set<std::string> after;
        std::vector<std::string> left; // in the rename list afterwards
        const char* start;             // in the start box afterwards
    };
    const Case cases[] = {
        {"a name another file has, Enter",
         {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"},
         "X",
         "0001",
         "1",
         {"X0003.txt"},
         std::nullopt,
         "File 3 of 6, c.txt, would become X0003.txt, a name another file already has. The run "
         "would stop there, after 2 files.",
         kStyleRenameBeforeOrNothing,
         {"X0001.txt", "X0002.txt", "c.txt", "d.txt", "e.txt", "f.txt", "X0003.txt"},
         {"c.txt", "d.txt", "e.txt", "f.txt"},
         "0003"},
        {"a name another file has, Esc",
         {"a.txt", "b.txt", "c.txt"},
         "X",
         "0001",
         "1",
         {"X0002.txt"},
         kAnswerRenameNothing,
         "File 2 of 3, b.txt, would become X0002.txt, a name another file already has. The run "
         "would stop there, after 1 file.",
         kStyleRenameBeforeOrNothing,
         {"a.txt", "b.txt", "c.txt", "X0002.txt"},
         {"a.txt", "b.txt", "c.txt"},
         "0001"},
        {"a name a row above gets",
         {"A.TXT", "B.TXT"},
         "X",
         "0001",
         "0",
         {},
         std::nullopt,
         "File 2 of 2, B.TXT, would become X0001.TXT, a name a file above it would already have "
         "been given. The run would stop there, after 1 file.",
         kStyleRenameBeforeOrNothing,
         {"X0001.TXT", "B.TXT"},
         {"B.TXT"},
         "0001"},
        {"the first row: a name a row below still has",
         {"F0001", "F0002"},
         "F",
         "0002",
         "1",
         {},
         std::nullopt,
         "File 1 of 2, F0001, would become F0002, a name another file already has. The run "
         "would stop there, before any file is renamed.",
         kStyleNothingOrRenameBefore,
         {"F0001", "F0002"},
         {"F0001", "F0002"},
         "0002"},
        {"the first row, answered with the files above it: still nothing",
         {"a", "b"},
         "sub/",
         "0001",
         "1",
         {},
         kAnswerRenameBefore,
         "File 1 of 2, a, would become sub/0001, which is not a plain file name. The run would "
         "stop there, before any file is renamed.",
         kStyleNothingOrRenameBefore,
         {"a", "b"},
         {"a", "b"},
         "0001"},
        {"a name too long",
         {"a", "b"},
         std::string(252, 'L'),
         "0001",
         "1",
         {},
         kAnswerRenameNothing,
         "File 1 of 2, a, would become " + std::string(252, 'L') +
             "0001, a name longer than the 255 bytes a file system takes. The run would stop "
             "there, before any file is renamed.",
         kStyleNothingOrRenameBefore,
         {"a", "b"},
         {"a", "b"},
         "0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        prepare(c.files, c.prefix.c_str(), c.startBefore, c.increment);
        for (const std::string& other : c.others)
            fs.addFile(kDir, other);
        if (c.answer)
            prompter.answerNext(*c.answer);
        press();
        ASSERT_GE(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].title, "Quillet 1.32");
        EXPECT_EQ(prompter.shown()[0].text, c.text);
        EXPECT_EQ(prompter.shown()[0].style, c.style);
        EXPECT_EQ(prompter.shown().size(), 1u) << "no other box: nothing failed";
        EXPECT_EQ(disk(), c.after);
        EXPECT_EQ(rows("renameListView"), c.left);
        EXPECT_EQ(edit("startBox")->text().toStdString(), c.start);
        const bool renamedSome = !fs.renames.empty();
        // Called off, the dialog stays for another extension or CANCEL; after the files above
        // the row were renamed it closes, as after a stopped run.
        const bool dialogOpen = form->extensionDialog() && form->extensionDialog()->isVisible();
        EXPECT_EQ(dialogOpen, !renamedSome);
        resetWindow();
    }
}

TEST_F(RenameConfirmTest, AFailureWithAMessageLeavesEarlierRowsRenamedAndLaterRowsAlone)
{
    struct Case
    {
        int err;
        int code;
    };
    for (const Case c : {Case{ENOSPC, 61}, Case{EIO, 57}, Case{ENAMETOOLONG, 64},
                         Case{ENOMEDIUM, 71}, Case{EBUSY, 55}}) {
        SCOPED_TRACE(c.err);
        fs.renameErrno = {{2, c.err}};
        prepare({"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"}, "X", "1", "1");
        confirm();
        EXPECT_EQ(disk(), (std::set<std::string>{"X1.TXT", "X2.TXT", "C.TXT", "D.TXT", "E.TXT"}));
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].text, *fileErrorMessage(c.code));
        // The rows not renamed wait for a second RENAME, numbered on from the failing row;
        // the file list shows the directory as it is now.
        EXPECT_EQ(rows("renameListView"), (std::vector<std::string>{"C.TXT", "D.TXT", "E.TXT"}));
        EXPECT_EQ(edit("startBox")->text(), "3");
        EXPECT_EQ(rows("numberList"), (std::vector<std::string>{" 3", " 4", " 5"}));
        EXPECT_EQ(rows("fileList"),
                  (std::vector<std::string>{"C.TXT", "D.TXT", "E.TXT", "X1.TXT", "X2.TXT"}));
        resetWindow();
    }
}

TEST_F(RenameConfirmTest, AStoppedRunIsFinishedByASecondRenameWithContinuousNumbers)
{
    prepare({"a.TXT", "b.TXT", "c.TXT", "d.TXT", "e.TXT", "f.TXT"}, "P", "0001", "1");
    // The third row's target is taken meanwhile by a file that is not in the rename list.
    createdDuringTheRun("P0003.TXT");
    confirm();
    EXPECT_EQ(disk(), (std::set<std::string>{"P0001.TXT", "P0002.TXT", "P0003.TXT", "c.TXT",
                                             "d.TXT", "e.TXT", "f.TXT"}));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, *fileErrorMessage(58));
    EXPECT_EQ(rows("renameListView"),
              (std::vector<std::string>{"c.TXT", "d.TXT", "e.TXT", "f.TXT"}));
    EXPECT_EQ(edit("startBox")->text(), "0003");
    EXPECT_EQ(rows("numberList"), (std::vector<std::string>{" 3", " 4", " 5", " 6"}));
    EXPECT_TRUE(button("renameButton")->isEnabled());

    // The user moves the clashing file away and presses RENAME again.
    fs.files[kDir].erase("P0003.TXT");
    prompter.clear();
    confirm();
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_EQ(disk(), (std::set<std::string>{"P0001.TXT", "P0002.TXT", "P0003.TXT", "P0004.TXT",
                                             "P0005.TXT", "P0006.TXT"}));
    EXPECT_TRUE(rows("renameListView").empty());
}

TEST_F(RenameConfirmTest, AFailureWithoutAMessageShowsThePlatformTextAndGoesOn)
{
    fs.renameErrno = {{1, EACCES}};
    prepare({"A.TXT", "B.TXT", "C.TXT"}, "X", "1", "1");
    confirm();
    EXPECT_EQ(disk(), (std::set<std::string>{"X1.TXT", "B.TXT", "C.TXT"}));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].title, "Quillet 1.32");
    EXPECT_EQ(prompter.shown()[0].style, 48);
    EXPECT_EQ(prompter.shown()[0].text, "Permission denied.\r\rB.TXT");
    EXPECT_TRUE(pointerIsDefault());
    EXPECT_EQ(rows("renameListView"), (std::vector<std::string>{"B.TXT", "C.TXT"}));
    EXPECT_EQ(edit("startBox")->text(), "2");
    EXPECT_EQ(quitCalls, 0);
    // The window is still fully usable.
    releaseOn("unselectButton", Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(rows("renameListView").empty());
}

TEST_F(RenameConfirmTest, AnEmptyRenameListRenamesNothingAndRefreshes)
{
    open();
    button("renameButton")->setEnabled(true);
    fs.addFile(kDir, "NEW.TXT");
    confirm();
    EXPECT_EQ(fs.renameCalls, 0);
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_EQ(rows("fileList"), std::vector<std::string>{"NEW.TXT"});
}

TEST_F(RenameConfirmTest, AnEmptyRenameListIsRefreshedEvenWhenTheDirectoryHasGone)
{
    open();
    button("renameButton")->setEnabled(true);
    // With no row there is nothing that could fail.
    fs.openErrno = ENOENT;
    fs.addFile(kDir, "NEW.TXT");
    confirm();
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_EQ(rows("fileList"), std::vector<std::string>{"NEW.TXT"});
}

TEST_F(RenameConfirmTest, ARunBoundToGiveANegativeNumberIsRefusedBeforeAnythingIsRenamed)
{
    struct Case
    {
        const char* start;
        const char* increment;
        std::vector<std::string> files;
        bool refused;
        std::set<std::string> after;
    };
    const Case cases[] = {
        // 1, 0.5, 0, -0.5: the fourth would be written "00.5" again.
        {"0001", "-0.5", {"A", "B", "C", "D"}, true, {"A", "B", "C", "D"}},
        // -3 .. 1: "-0003", "00002", "00001", "00000", then "00001" again.
        {"-0003", "1", {"A", "B", "C", "D", "E"}, true, {"A", "B", "C", "D", "E"}},
        // Down to zero is a whole run.
        {"0003", "-1", {"A", "B", "C", "D"}, false, {"X0003", "X0002", "X0001", "X0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.increment);
        prepare(c.files, "X", c.start, c.increment);
        confirm();
        EXPECT_EQ(disk(), c.after);
        if (c.refused) {
            EXPECT_EQ(fs.renameCalls, 0);
            ASSERT_EQ(prompter.shown().size(), 1u);
            EXPECT_EQ(prompter.shown()[0].title, incrementErrorTitle());
        } else {
            EXPECT_TRUE(prompter.shown().empty());
        }
        resetWindow();
    }
}

TEST_F(RenameConfirmTest, ANegativeLastNumberIsRefusedWithTheWarningAndTheListsRefreshed)
{
    prepare({"A", "B", "C", "D", "E"}, "X", "0003", "-1");
    confirm();
    EXPECT_EQ(fs.renameCalls, 0);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].title, incrementErrorTitle());
    EXPECT_EQ(prompter.shown()[0].text, incrementErrorText());
    EXPECT_TRUE(rows("renameListView").empty());
    EXPECT_EQ(rows("fileList").size(), 5u);
}

TEST_F(RenameConfirmTest, FourRowsDownToZeroAreRenamed)
{
    prepare({"A", "B", "C", "D"}, "X", "0003", "-1");
    confirm("");
    EXPECT_EQ(disk(), (std::set<std::string>{"X0003", "X0002", "X0001", "X0000"}));
}

TEST_F(RenameConfirmTest, ABlankBeforeTheAsteriskIsALiteralExtension)
{
    prepare({"A.TXT"}, "X", "1", "1");
    confirm(" *");
    EXPECT_EQ(disk(), std::set<std::string>{"X1. *"});
}

TEST_F(RenameConfirmTest, APrefixThatWouldLeaveTheDirectoryRenamesNothing)
{
    for (const char* prefix : {"../", "sub/", "/tmp/x"}) {
        SCOPED_TRACE(prefix);
        prepare({"A.TXT"}, prefix, "1", "1");
        press();
        EXPECT_EQ(disk(), std::set<std::string>{"A.TXT"});
        EXPECT_EQ(fs.renameCalls, 0);
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].text, "File 1 of 1, A.TXT, would become " +
                                                std::string(prefix) +
                                                "1.TXT, which is not a plain file name. The run "
                                                "would stop there, before any file is renamed.");
        resetWindow();
    }
}

TEST_F(RenameConfirmTest, TheRunShowsTheBusyPointerAndRestoresIt)
{
    prepare({"A", "B"}, "X", "1", "1");
    std::vector<Qt::CursorShape> during;
    fs.onRename = [&](int) { during.push_back(form->cursor().shape()); };
    confirm();
    EXPECT_EQ(during, (std::vector<Qt::CursorShape>{Qt::BusyCursor, Qt::BusyCursor}));
    EXPECT_TRUE(pointerIsDefault());
}

TEST_F(RenameConfirmTest, TheDialogIsOneNonModalInstanceThatKeepsItsTextWhileOpen)
{
    prepare({"A"}, "X", "1", "1");
    ExtensionDialog* first = openDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->extensionBox()->text(), "*");
    first->extensionBox()->setText("JPG");
    // RENAME again: the same dialog, text unchanged, the main window still usable.
    ExtensionDialog* second = openDialog();
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->extensionBox()->text(), "JPG");
    EXPECT_EQ(form->findChildren<ExtensionDialog*>().size(), 1);
    edit("prefixBox")->setText("Y");

    // CANCEL touches nothing; the next opening starts again with "*".
    QTest::mouseClick(second->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->extensionDialog() == nullptr; }, 2000));
    EXPECT_EQ(fs.renameCalls, 0);
    EXPECT_EQ(rows("renameListView"), std::vector<std::string>{"A"});
    EXPECT_EQ(openDialog()->extensionBox()->text(), "*");
}

TEST_F(RenameConfirmTest, TheRunUsesTheParametersAsTheyStandAtTheConfirm)
{
    prepare({"A.TXT"}, "X", "1", "1");
    openDialog();
    edit("prefixBox")->setText("LATE");
    edit("startBox")->setText("07");
    confirm();
    EXPECT_EQ(disk(), std::set<std::string>{"LATE07.TXT"});
}

} // namespace
} // namespace quillet::testing
