// The engine and the mount code on the test FUSE file system (tests/fusefs), in the modes
// that real file systems misbehave in.

#include "platform/file_system.h"
#include "platform/mount_table_watch.h"
#include "rename/rename_session.h"
#include "support/dir_snapshot.h"
#include "support/mount_change_wait.h"
#include "support/temp_dir.h"
#include "support/test_fuse_mount.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

using Files = std::map<std::string, std::string>;
using testing::TestFuseMount;
using testing::waitForMountChange;

#define SKIP_WITHOUT_FUSE()                                                                        \
    if (!TestFuseMount::unavailable().empty())                                                     \
    GTEST_SKIP() << "FUSE: " << TestFuseMount::unavailable()

// A directory on a fresh mount, the run's job over it with the identity a listing gives.
class OnFuse
{
public:
    explicit OnFuse(const std::vector<std::string>& modes) : mount(modes), dir(mount.path()) {}

    void add(const Files& files)
    {
        for (const auto& [name, content] : files)
            ASSERT_TRUE(dir.writeFile(name, content)) << name;
    }

    RenameOutcome run(const std::vector<std::string>& rows, const std::string& prefix,
                      const std::string& start, const std::string& extension)
    {
        std::vector<std::string> listing;
        DirectoryIdentity identity;
        EXPECT_TRUE(fs->listFiles(dir.path(), listing, identity).ok());
        RenameSession session({dir.path(), rows, prefix, start, "1", identity}, extension);
        session.run(*fs, nullptr);
        return session.outcome();
    }

    Files files() const { return testing::snapshotTree(dir.path()); }

    TestFuseMount mount;
    testing::TempDir dir;
    std::unique_ptr<FileSystem> fs = makePosixFileSystem();
};

TEST(FuseRename, UnlinkThatAnswersAnErrorAfterRemovingKeepsTheFileUnderItsNewName)
{
    SKIP_WITHOUT_FUSE();
    // No RENAME_NOREPLACE, so the run links and unlinks; every unlink removes the name and
    // then answers EIO, as a network file system whose reply got lost.
    OnFuse fuse({"--no-noreplace", "--eio-after-unlink"});
    fuse.add({{"a.jpg", "A"}, {"b.jpg", "B"}, {"c.jpg", "C"}});

    RenameOutcome outcome = fuse.run({"a.jpg", "b.jpg", "c.jpg"}, "P", "1", "*");

    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.renamed, 1u) << "the first file carries its new name";
    EXPECT_EQ(outcome.error.code, kDeviceIoError);
    EXPECT_EQ(outcome.error.sysErrno, EIO);
    EXPECT_EQ(outcome.error.name, "P1.jpg");
    EXPECT_EQ(fuse.files(), (Files{{"P1.jpg", "A"}, {"b.jpg", "B"}, {"c.jpg", "C"}}));
}

TEST(FuseRename, CaseOnlyRenameOnAFileSystemThatFoldsCase)
{
    SKIP_WITHOUT_FUSE();
    const std::vector<std::vector<std::string>> modes = {
        {"--fold-case"},                                 // with RENAME_NOREPLACE
        {"--fold-case", "--no-noreplace"},               // links
        {"--fold-case", "--no-noreplace", "--no-links"}, // as FAT through FUSE
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(::testing::PrintToString(mode));
        OnFuse fuse(mode);
        fuse.add({{"IMG1.JPG", "one"}, {"IMG2.JPG", "two"}, {"x.jpg", "x"}, {"IMG3.JPG", "three"}});

        RenameOutcome outcome = fuse.run({"IMG1.JPG", "IMG2.JPG", "x.jpg"}, "img", "1", "jpg");

        // The first two only change case; the third's target img3.jpg is another file, IMG3.JPG.
        EXPECT_EQ(outcome.renamed, 2u);
        EXPECT_EQ(outcome.error.code, kFileAlreadyExists);
        EXPECT_EQ(outcome.error.name, "x.jpg");
        EXPECT_EQ(
            fuse.files(),
            (Files{
                {"img1.jpg", "one"}, {"img2.jpg", "two"}, {"x.jpg", "x"}, {"IMG3.JPG", "three"}}));
    }
}

TEST(FuseRename, TargetCreatedByAnotherProcessBeforeTheLastResortRenameIsNotReplaced)
{
    SKIP_WITHOUT_FUSE();
    // Neither RENAME_NOREPLACE nor links. The run asks about the target three times: in the
    // refused renameat2, in the refused linkat, and then in the last resort, where the
    // target must be taken before the plain rename. That third lookup is held while another
    // process starts to create the target; the kernel lets that create in as soon as the
    // lookup ends, before the run's next call.
    OnFuse fuse({"--no-noreplace", "--no-links"});
    fuse.add({{"a.txt", "ours"}});
    fuse.mount.hold("getattr", "N1.txt", 3);

    auto run = std::async(std::launch::async, [&] { return fuse.run({"a.txt"}, "N", "1", "*"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fuse.mount.held("getattr") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(fuse.mount.held("getattr")) << "the run never looked the target up";

    auto creator = std::async(std::launch::async, [&] {
        int fd =
            ::open(fuse.dir.file("N1.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno;
        const bool written = ::write(fd, "theirs", 6) == 6;
        ::close(fd);
        return written ? 0 : EIO;
    });
    // Time for the creator to queue on the directory behind the held lookup.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    fuse.mount.release("getattr");
    RenameOutcome outcome = run.get();
    const int theirs = creator.get();

    const Files after = fuse.files();
    if (theirs == 0) {
        // The creator came first: its file stays, and the run found the name taken.
        EXPECT_EQ(outcome.error.code, kFileAlreadyExists);
        EXPECT_EQ(after, (Files{{"N1.txt", "theirs"}, {"a.txt", "ours"}}));
    } else {
        EXPECT_EQ(theirs, EEXIST);
        EXPECT_FALSE(outcome.failed);
        EXPECT_EQ(after, (Files{{"N1.txt", "ours"}}));
    }
}

TEST(FuseMounts, MountThatDoesNotAnswerHoldsUpNeitherTheDriveListNorTheOthers)
{
    SKIP_WITHOUT_FUSE();
    TestFuseMount mount({});
    mount.hold("getattr"); // every stat of the mount point waits now

    auto mounts = std::async(std::launch::async, [] { return makePosixFileSystem()->mounts(); });
    const bool answered = mounts.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    mount.release("getattr");

    ASSERT_TRUE(answered) << "the drive list waited for a mount";
    std::vector<Mount> list = mounts.get();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                            [&](const Mount& m) { return m.mountPoint == mount.path(); }));
    EXPECT_EQ(list.front().mountPoint, "/");
}

TEST(FuseMounts, WatchSeesAMountComeAndGo)
{
    SKIP_WITHOUT_FUSE();
    posix::MountTableWatch watch;
    ASSERT_GE(watch.fd(), 0);
    EXPECT_FALSE(waitForMountChange(watch, 0)) << "nothing changed yet";
    std::string point;
    {
        TestFuseMount mount({});
        point = mount.path();
        EXPECT_TRUE(waitForMountChange(watch, 2000)) << "mounted";
        EXPECT_FALSE(waitForMountChange(watch, 0)) << "one change is told once";
        std::vector<Mount> list = makePosixFileSystem()->mounts();
        EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                                [&](const Mount& m) { return m.mountPoint == point; }));
    }
    EXPECT_TRUE(waitForMountChange(watch, 2000)) << "unmounted";
    std::vector<Mount> list = makePosixFileSystem()->mounts();
    EXPECT_FALSE(std::any_of(list.begin(), list.end(),
                             [&](const Mount& m) { return m.mountPoint == point; }));
}

} // namespace
} // namespace quillet
