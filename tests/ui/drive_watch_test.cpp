// The drive list follows the real mount table while the window is open.
#include "support/forwarding_file_system.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/test_fuse_mount.h"
#include "ui/main_window.h"
#include "ui/resources.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace quillet::testing {
namespace {

// findText() compares the whole entry, case included, and gives -1 when none matches: "/mnt/a" is
// not found through an entry "/mnt/ab".
bool listsDrive(QComboBox* drives, const std::string& mountPoint)
{
    return drives->findText(QString::fromStdString(mountPoint)) >= 0;
}

TEST(DriveWatchTest, ADriveMountedWhileTheWindowIsOpenAppearsAndGoesWhenUnmounted)
{
    // An empty reason means that the mount can be made; otherwise the reason becomes the skip
    // message.
    if (const std::string why = TestFuseMount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    quillet::initResources();
    TempDir start;
    StartedInFileSystem fs(start.path());
    ScriptedPrompter prompter;
    MainWindow form(fs, prompter, [] {});
    form.show();
    auto* drives = form.findChild<QComboBox*>("driveList");
    // The text is remembered, not the index, which may shift when an entry is added or removed.
    const QString shown = drives->currentText();

    // Declared outside the block because the path is still looked for after the mount object is
    // gone.
    std::string mountPoint;
    {
        TestFuseMount stick({});
        mountPoint = stick.path();
        // Were the path listed from the start, the wait below would succeed without proving
        // anything.
        ASSERT_FALSE(listsDrive(drives, mountPoint));
        EXPECT_TRUE(QTest::qWaitFor([&] { return listsDrive(drives, mountPoint); }, 5000))
            << mountPoint << " did not appear";
        EXPECT_EQ(drives->currentText(), shown) << "the drive shown stays selected";
    }
    // The end of the block destroyed the mount object; qWaitFor() keeps the event loop running, so
    // the window can notice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listsDrive(drives, mountPoint); }, 5000))
        << mountPoint << " did not go";
    EXPECT_EQ(drives->currentText(), shown);
    EXPECT_TRUE(prompter.shown().empty());
}

TEST(DriveWatchTest, TheWindowOpensAtOnceWhileAMountDoesNotAnswer)
{
    if (const std::string why = TestFuseMount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    quillet::initResources();
    TestFuseMount hung({});
    // Held before the window is built, so that its very first reading of the drives meets the
    // silent mount.
    hung.hold("getattr"); // every look at the mount point waits now
    TempDir start;
    StartedInFileSystem fs(start.path());
    ScriptedPrompter prompter;
    QElapsedTimer clock;
    clock.start();
    auto form = std::make_unique<MainWindow>(fs, prompter, [] {});
    form->show();
    // Read before the release, so the time covers building and showing the window with the mount
    // still held.
    const qint64 took = clock.elapsed();
    hung.release("getattr");
    EXPECT_LT(took, 1000) << "the window waited for a mount";
    auto* drives = form->findChild<QComboBox*>("driveList");
    // Checked without a wait: the entry must be in the list by now, although the mount gave no
    // answer meanwhile.
    EXPECT_TRUE(listsDrive(drives, hung.path())) << "the mount is still offered as a drive";
    EXPECT_TRUE(prompter.shown().empty());
}

} // namespace
} // namespace quillet::testing
