// A run in a directory the user may not change, on the real file system: the platform's own
// text is shown and nothing on disk changes.
#include "support/dir_snapshot.h"
#include "support/forwarding_file_system.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/extension_dialog.h"
#include "ui/main_window.h"
#include "ui/resources.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::testing {
namespace {

// Makes a directory unwritable for whoever runs the test, then drives the real window through a
// rename inside it. SetUp writes two files, locks the directory and records the message that lock
// should produce; the test compares the prompter's record and a directory snapshot against it.
// TearDown lifts the lock in reverse order.
class ReadOnlyDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quillet::initResources();
        ASSERT_TRUE(tmp.makeDir("ro"));
        dir = tmp.file("ro");
        for (const char* name : {"A.TXT", "B.TXT"})
            ASSERT_TRUE(tmp.writeFile(std::string("ro/") + name, name));
        if (::geteuid() == 0) {
            // Permission bits do not stop root: make the directory a read-only bind mount.
            if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0)
                GTEST_SKIP() << "root without the right to mount: " << std::strerror(errno);
            // Set before the remount is asserted, so that TearDown still detaches the bind mount
            // if the remount fails.
            mounted = true;
            // A second call is needed because Linux ignores MS_RDONLY while a bind mount is being
            // created.
            ASSERT_EQ(
                ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
                0)
                << std::strerror(errno);
            expectedText = std::string(std::strerror(EROFS)) + ".\r\rA.TXT";
        } else {
            // Read and search bits stay, so the window can still list the files; renaming needs
            // the missing write bit.
            ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
            expectedText = std::string(std::strerror(EACCES)) + ".\r\rA.TXT";
        }
    }

    void TearDown() override
    {
        form.reset();
        // Unmount first: on the read-only mount the chmod would fail with EROFS.
        if (mounted)
            ::umount2(dir.c_str(), MNT_DETACH);
        ::chmod(dir.c_str(), 0755);
    }

    TempDir tmp;
    std::string dir;
    bool mounted = false;
    std::string expectedText;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> form;
};

TEST_F(ReadOnlyDirectoryTest, TheRunReportsThePlatformTextAndChangesNothing)
{
    const auto before = snapshotTree(dir);
    StartedInFileSystem fs(dir);
    int quits = 0;
    form = std::make_unique<MainWindow>(fs, prompter, [&] { ++quits; });
    form->show();
    ASSERT_EQ(form->fileListDirectory(), dir);

    auto* accept = form->findChild<QPushButton*>("selectButton");
    QTest::mousePress(accept, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseRelease(accept, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(form->findChild<QPushButton*>("renameButton"), Qt::LeftButton);
    ASSERT_NE(form->extensionDialog(), nullptr);
    // Searched from the dialog, since the main window has a button of the same name.
    QTest::mouseClick(form->extensionDialog()->findChild<QPushButton*>("renameButton"),
                      Qt::LeftButton);

    // Two files are listed but one box is expected, naming A.TXT: the run must not go on to B.TXT.
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, expectedText);
    EXPECT_EQ(prompter.shown()[0].style, 48);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(snapshotTree(dir), before);
    EXPECT_EQ(quits, 0);
}

} // namespace
} // namespace quillet::testing
