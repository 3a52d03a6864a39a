// The run works in the directory the user saw listed, on the real file system: another
// directory put at its path while the extension dialog is open is not touched.
#include "support/dir_snapshot.h"
#include "support/forwarding_file_system.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/extension_dialog.h"
#include "ui/main_window.h"
#include "ui/resources.h"

#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quillet::testing {
namespace {

// Each pass opens the extension dialog on "photos", moves that directory to "moved", puts
// something else at its old path and then confirms. Both trees hold the same two file names, so a
// run that went by the path alone would find A.JPG and B.JPG there and rename them.
TEST(DirectorySwapTest, AnotherDirectoryAtTheListedPathIsNotRenamedIn)
{
    quillet::initResources();
    enum Swap
    {
        OtherDirectory,
        SymbolicLink,
    };
    for (Swap swap : {OtherDirectory, SymbolicLink}) {
        SCOPED_TRACE(swap == OtherDirectory ? "another directory" : "a symbolic link");
        TempDir tmp;
        ASSERT_TRUE(tmp.makeDir("photos"));
        ASSERT_TRUE(tmp.makeDir("elsewhere"));
        for (const char* name : {"A.JPG", "B.JPG"}) {
            ASSERT_TRUE(tmp.writeFile(std::string("photos/") + name, "mine"));
            ASSERT_TRUE(tmp.writeFile(std::string("elsewhere/") + name, "theirs"));
        }
        // Only the path is kept here; after the swap it leads to the other tree while the listed
        // directory lives on as "moved".
        const std::string listed = tmp.file("photos");
        StartedInFileSystem fs(listed);
        ScriptedPrompter prompter;
        MainWindow form(fs, prompter, [] {});
        form.show();
        ASSERT_EQ(form.fileListDirectory(), listed);
        auto* accept = form.findChild<QPushButton*>("selectButton");
        QTest::mousePress(accept, Qt::LeftButton, Qt::ShiftModifier);
        QTest::mouseRelease(accept, Qt::LeftButton, Qt::ShiftModifier);
        QTest::mouseClick(form.findChild<QPushButton*>("renameButton"), Qt::LeftButton);
        ASSERT_NE(form.extensionDialog(), nullptr);

        // While the dialog is open the listed directory goes away and another takes its path.
        ASSERT_EQ(std::rename(listed.c_str(), tmp.file("moved").c_str()), 0);
        // The rename above has to come first: neither a directory nor a link could take the path
        // while the filled "photos" still stood there.
        if (swap == OtherDirectory)
            ASSERT_EQ(std::rename(tmp.file("elsewhere").c_str(), listed.c_str()), 0);
        else
            ASSERT_EQ(::symlink(tmp.file("elsewhere").c_str(), listed.c_str()), 0);
        // Taken after the swap and before the click, so that a difference later can only come from
        // the run. With the link, the tree is read at "elsewhere" itself.
        const auto other = snapshotTree(swap == OtherDirectory ? listed : tmp.file("elsewhere"));
        const auto moved = snapshotTree(tmp.file("moved"));

        QTest::mouseClick(form.extensionDialog()->findChild<QPushButton*>("renameButton"),
                          Qt::LeftButton);
        EXPECT_EQ(snapshotTree(swap == OtherDirectory ? listed : tmp.file("elsewhere")), other);
        EXPECT_EQ(snapshotTree(tmp.file("moved")), moved);
        // Exactly one message is expected; the size is asserted because the lines below index the
        // first entry.
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].title, "DISK ERROR");
        EXPECT_EQ(prompter.shown()[0].text, "That path doesn't exist'.");
    }
}

} // namespace
} // namespace quillet::testing
