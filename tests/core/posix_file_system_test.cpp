/*
 * Checks the POSIX file system layer against real directories: errno mapping, listing, mount
 * parsing and renaming without replacing. Most tests build a small tree in a temporary directory,
 * call the layer, then compare both the returned status and what is left on disk. The rename
 * fallbacks are forced by a scripted set of system calls that can refuse a call, or do its work
 * and still report failure. Those tests share a descriptor, the scripted calls and a record of
 * refusals, which stands for one run of renames and must be reset before a new script.
 */
#include "platform/file_system.h"
#include "platform/posix_mounts.h"
#include "platform/posix_rename.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

using testing::TempDir;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// ---------------------------------------------------------------------------------------
// errno -> file-error code

struct ErrnoRow
{
    int err;
    FsOperation op;
    // Separates the two meanings of ENOENT in a rename: a missing source file, or a directory that
    // has itself been removed.
    bool directoryGone;
    int code;
};

TEST(FileErrorCodeForErrno, MapsEveryErrnoOfBothOperations)
{
    // The operation matters as much as the errno. ENOENT is kPathNotFound for a listing, but for a
    // rename it gets that code just when the directory is gone. EEXIST and ENOSPC have a code for
    // a rename and none for a listing. The last row shows that a vanished directory does not
    // change the answer for EACCES.
    const ErrnoRow rows[] = {
        {0, FsOperation::Listing, false, kNoFileErrorCode},
        {ENOMEDIUM, FsOperation::Listing, false, kDiskNotReady},
        {ENODEV, FsOperation::Listing, false, kDeviceUnavailable},
        {ENXIO, FsOperation::Listing, false, kDeviceUnavailable},
        {EIO, FsOperation::Listing, false, kDeviceIoError},
        {ENOENT, FsOperation::Listing, false, kPathNotFound},
        {ENOTDIR, FsOperation::Listing, false, kPathNotFound},
        {EACCES, FsOperation::Listing, false, kNoFileErrorCode},
        {EPERM, FsOperation::Listing, false, kNoFileErrorCode},
        {EEXIST, FsOperation::Listing, false, kNoFileErrorCode},
        {ENOSPC, FsOperation::Listing, false, kNoFileErrorCode},

        {0, FsOperation::Rename, false, kNoFileErrorCode},
        {EEXIST, FsOperation::Rename, false, kFileAlreadyExists},
        {ENOTEMPTY, FsOperation::Rename, false, kFileAlreadyExists},
        {ENAMETOOLONG, FsOperation::Rename, false, kBadFileName},
        {EILSEQ, FsOperation::Rename, false, kBadFileName},
        {EINVAL, FsOperation::Rename, false, kBadFileName},
        {ENOTDIR, FsOperation::Rename, false, kPathNotFound},
        {ELOOP, FsOperation::Rename, false, kPathNotFound},
        {ENOENT, FsOperation::Rename, true, kPathNotFound},
        {ENOENT, FsOperation::Rename, false, kNoFileErrorCode},
        {ENOSPC, FsOperation::Rename, false, kDiskFull},
        {EDQUOT, FsOperation::Rename, false, kDiskFull},
        {EIO, FsOperation::Rename, false, kDeviceIoError},
        {ENODEV, FsOperation::Rename, false, kDeviceUnavailable},
        {ENXIO, FsOperation::Rename, false, kDeviceUnavailable},
        {ENOMEDIUM, FsOperation::Rename, false, kDiskNotReady},
        {EBUSY, FsOperation::Rename, false, kFileAlreadyOpen},
        {ETXTBSY, FsOperation::Rename, false, kFileAlreadyOpen},
        {EACCES, FsOperation::Rename, false, kNoFileErrorCode},
        {EPERM, FsOperation::Rename, false, kNoFileErrorCode},
        {EROFS, FsOperation::Rename, false, kNoFileErrorCode},
        {EXDEV, FsOperation::Rename, false, kNoFileErrorCode},
        {EACCES, FsOperation::Rename, true, kNoFileErrorCode},
    };
    for (const ErrnoRow& row : rows)
        EXPECT_EQ(fileErrorCodeForErrno(row.err, row.op, row.directoryGone), row.code)
            << "errno " << row.err << (row.op == FsOperation::Rename ? " rename" : " listing")
            << (row.directoryGone ? " (directory gone)" : "");
}

// ---------------------------------------------------------------------------------------
// Listing

bool isRoot()
{
    // Permission checks go by the effective user, not the real one. Root passes them whatever the
    // mode bits say, so tests that need a refusal are skipped for it.
    return ::geteuid() == 0;
}

// Gives each listing test its own file system object and its own temporary directory, so the exact
// comparisons below see no entries from another test.
class PosixListing : public ::testing::Test
{
protected:
    std::unique_ptr<FileSystem> m_fs = makePosixFileSystem();
    TempDir m_dir;

    // Uses EXPECT because a fatal assertion needs a function that returns void. After a failed
    // listing the test goes on with whatever the vector holds.
    std::vector<std::string> files(const std::string& dir)
    {
        std::vector<std::string> out;
        EXPECT_TRUE(m_fs->listFiles(dir, out).ok()) << dir;
        return out;
    }
    std::vector<std::string> subdirs(const std::string& dir)
    {
        std::vector<std::string> out;
        EXPECT_TRUE(m_fs->listSubdirectories(dir, out).ok()) << dir;
        return out;
    }
};

TEST_F(PosixListing, FilesAndSubdirectoriesAreSeparatedAndNamesKeptByteExact)
{
    // Names on Linux are plain bytes. Both of these would be changed by a conversion to Unicode
    // and back, and the file could then no longer be opened under the listed name.
    const std::string latin1 = "caf\xe9.jpg";  // not UTF-8
    const std::string cut = "IMG\xe2\x82.JPG"; // a cut UTF-8 sequence
    for (const std::string& name : {std::string("a.txt"), latin1, cut, std::string(".hidden"),
                                    std::string("no_dot"), std::string("\xc3\xa9t\xc3\xa9")})
        ASSERT_TRUE(m_dir.writeFile(name, "x")) << name;
    ASSERT_TRUE(m_dir.makeDir("sub"));
    ASSERT_TRUE(m_dir.makeDir("dir\xff"));
    ASSERT_TRUE(m_dir.makeDir(".git"));

    // The match is exact apart from order, so "." and ".." must be missing from both lists, while
    // names with a leading dot must be there. Hiding those is not the listing's job.
    EXPECT_THAT(files(m_dir.path()), UnorderedElementsAre("a.txt", latin1, cut, ".hidden", "no_dot",
                                                          "\xc3\xa9t\xc3\xa9"));
    EXPECT_THAT(subdirs(m_dir.path()), UnorderedElementsAre("sub", "dir\xff", ".git"));
}

TEST_F(PosixListing, SymlinkToDirectoryIsADirectoryEveryOtherSymlinkAFile)
{
    ASSERT_TRUE(m_dir.makeDir("real_dir"));
    ASSERT_TRUE(m_dir.writeFile("real_file", "x"));
    // A relative link target is resolved from the directory that holds the link, so the bare name
    // reaches the entry made above, whatever the working directory is.
    ASSERT_EQ(::symlink("real_dir", m_dir.file("link_to_dir").c_str()), 0);
    ASSERT_EQ(::symlink("real_file", m_dir.file("link_to_file").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", m_dir.file("dangling").c_str()), 0);
    // This link points to itself, so following it fails with ELOOP, while the dangling one fails
    // with ENOENT. Neither failure may drop the entry or fail the listing: both links are expected
    // among the files.
    ASSERT_EQ(::symlink("loop", m_dir.file("loop").c_str()), 0);

    EXPECT_THAT(files(m_dir.path()),
                UnorderedElementsAre("real_file", "link_to_file", "dangling", "loop"));
    EXPECT_THAT(subdirs(m_dir.path()), UnorderedElementsAre("real_dir", "link_to_dir"));
}

TEST_F(PosixListing, OtherFileTypesAreFiles)
{
    // Opening a pipe for reading normally blocks until a writer comes, so a listing that opened
    // its entries to learn their type could hang here.
    ASSERT_EQ(::mkfifo(m_dir.file("pipe").c_str(), 0600), 0);
    EXPECT_THAT(files(m_dir.path()), UnorderedElementsAre("pipe"));
    EXPECT_THAT(subdirs(m_dir.path()), ::testing::IsEmpty());
}

TEST_F(PosixListing, ManyFilesAreAllListed)
{
    std::vector<std::string> names = m_dir.fillWithImages(3000);
    // The names are those the helper reports having made. Compared without order but with their
    // number, a lost entry fails the test just as a doubled one does.
    EXPECT_THAT(files(m_dir.path()), UnorderedElementsAreArray(names));
}

TEST_F(PosixListing, FailuresCarryTheirCodeAndLeaveTheListEmpty)
{
    ASSERT_TRUE(m_dir.writeFile("plain", "x"));
    struct Row
    {
        std::string dir;
        int err;
        int code;
    };
    // The two errnos come from different places in the path. A missing component gives ENOENT,
    // whether it is the last one or a parent. A plain file where a directory is needed gives
    // ENOTDIR, again in either place. Both end in the same code.
    const Row rows[] = {
        {m_dir.file("missing"), ENOENT, kPathNotFound},
        {m_dir.file("missing/deeper"), ENOENT, kPathNotFound},
        {m_dir.file("plain"), ENOTDIR, kPathNotFound},
        {m_dir.file("plain/below"), ENOTDIR, kPathNotFound},
    };
    for (const Row& row : rows) {
        // Starts with an old entry to prove that a failed call empties the vector. Otherwise a
        // caller that reuses it could show the previous directory's names under the new path.
        std::vector<std::string> out{"stale"};
        FsStatus status = m_fs->listFiles(row.dir, out);
        EXPECT_EQ(status.sysErrno, row.err) << row.dir;
        EXPECT_EQ(status.code, row.code) << row.dir;
        EXPECT_TRUE(out.empty()) << row.dir;

        // The first call should have emptied the vector, so it needs an old entry again before the
        // second call can prove anything.
        out = {"stale"};
        status = m_fs->listSubdirectories(row.dir, out);
        EXPECT_EQ(status.sysErrno, row.err) << row.dir;
        EXPECT_EQ(status.code, row.code) << row.dir;
        EXPECT_TRUE(out.empty()) << row.dir;
    }
}

TEST_F(PosixListing, UnreadableDirectoryFailsWithoutACode)
{
    if (isRoot())
        GTEST_SKIP() << "root reads every directory whatever its mode";
    ASSERT_TRUE(m_dir.makeDir("locked"));
    ASSERT_TRUE(m_dir.writeFile("locked/inside", "x"));
    // Mode 0300 keeps write and search permission and takes read away. The path still resolves,
    // and it is the reading of the entries that is refused.
    ASSERT_EQ(::chmod(m_dir.file("locked").c_str(), 0300), 0);
    std::vector<std::string> out;
    FsStatus status = m_fs->listFiles(m_dir.file("locked"), out);
    EXPECT_EQ(status.sysErrno, EACCES);
    // A refusal is still a failure, but one without a code of its own: callers have to look at
    // sysErrno or ok(), since the code alone looks the same as for success.
    EXPECT_EQ(status.code, kNoFileErrorCode);
}

TEST_F(PosixListing, WorkingDirectoryFollowsChdirAndFallsBackToRootWhenRemoved)
{
    // With a null buffer glibc allocates one of the right size, which the caller must free.
    char* saved = ::getcwd(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(m_dir.makeDir("cwd"));
    ASSERT_EQ(::chdir(m_dir.file("cwd").c_str()), 0);
    // The working directory belongs to the whole process. Both answers are therefore collected
    // first and compared after the old directory is back, so that later tests do not start in a
    // removed one.
    std::string inside = m_fs->workingDirectory();
    // Linux lets an empty directory be removed while it is some process's working directory.
    // getcwd then fails with ENOENT, which is the case the fallback to "/" is for.
    ASSERT_EQ(::rmdir(m_dir.file("cwd").c_str()), 0);
    std::string afterRemoval = m_fs->workingDirectory();
    ASSERT_EQ(::chdir(saved), 0);
    std::free(saved);

    char real[PATH_MAX];
    // getcwd reports a path with its symbolic links resolved, while the temporary directory may
    // have been reached through one. Without realpath the comparison could fail on such a machine.
    ASSERT_NE(::realpath(m_dir.path().c_str(), real), nullptr);
    EXPECT_EQ(inside, std::string(real) + "/cwd");
    EXPECT_EQ(afterRemoval, "/");
}

// ---------------------------------------------------------------------------------------
// Mounts

TEST(PosixMounts, RealMountsHoldTheRootAndNoKernelInterfaces)
{
    // Reads the mounts of the machine the test runs on, so the checks are limited to what should
    // hold on any of them. The exact filter rules are tested below with fixed input.
    std::vector<Mount> mounts = makePosixFileSystem()->mounts();
    ASSERT_FALSE(mounts.empty());
    // "/" is a prefix of every absolute path and so comes first in byte order.
    EXPECT_EQ(mounts.front().mountPoint, "/");
    std::set<std::string> seen;
    for (const Mount& m : mounts) {
        // insert() reports false in second when the mount point is already in the set, which makes
        // a repeated one fail here.
        EXPECT_TRUE(seen.insert(m.mountPoint).second) << "twice: " << m.mountPoint;
        EXPECT_THAT(m.fsType, ::testing::Not(::testing::AnyOf("proc", "sysfs", "cgroup", "cgroup2",
                                                              "devpts", "devtmpfs")))
            << m.mountPoint;
        // rfind with position 0 can match at the very start and nowhere else. It returns 0 for a
        // mount point that begins with the prefix and npos for others.
        EXPECT_NE(m.mountPoint.rfind("/proc", 0), 0u) << m.mountPoint;
        EXPECT_NE(m.mountPoint.rfind("/sys", 0), 0u) << m.mountPoint;
    }
    EXPECT_TRUE(std::is_sorted(mounts.begin(), mounts.end(), [](const Mount& a, const Mount& b) {
        return a.mountPoint < b.mountPoint;
    }));
}

TEST(PosixMounts, DecodesOctalEscapes)
{
    // The doubled backslash puts a real backslash in the field, as the kernel writes it. Three
    // octal digits make one byte: \351 is 3*64 + 5*8 + 1 = 233, or 0xe9, which is kept as it is
    // although it is not UTF-8. A sequence that is no valid escape stays in the text unchanged.
    const std::pair<std::string, std::string> rows[] = {
        {"/media/usb", "/media/usb"},
        {"/media/My\\040Disk", "/media/My Disk"},
        {"/a\\011b\\012c\\134d", "/a\tb\nc\\d"},
        {"/caf\\351", "/caf\xe9"},
        {"/trailing\\04", "/trailing\\04"}, // too short to be an escape
        {"/not\\999octal", "/not\\999octal"},
    };
    for (const auto& [field, decoded] : rows)
        EXPECT_EQ(posix::decodeMountField(field), decoded) << field;
}

TEST(PosixMounts, ParsesMountInfoWithOptionalFields)
{
    // The mount point is the fifth field and the type follows the lone dash. Between the sixth
    // field and the dash stand zero, one or two optional fields in the first three lines, so the
    // type cannot be found by counting from the left. The last line has no newline and must still
    // be read.
    const std::string text =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "40 28 8:17 / /media/My\\040Disk rw shared:5 master:2 - vfat /dev/sdb1 rw\n"
        "garbage line\n"
        "41 28 0:50 / /mnt/x rw - \n"
        "42 28 0:51 / /home rw - btrfs /dev/sda2 rw";
    std::vector<Mount> mounts = posix::parseMountInfo(text);
    // Six lines give four mounts: the line without the fields and the one with nothing after its
    // dash are skipped, and reading goes on behind them. /proc is still here, because choosing
    // what a user sees is left to userMounts.
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[0].mountPoint, "/proc");
    EXPECT_EQ(mounts[0].fsType, "proc");
    EXPECT_EQ(mounts[1].mountPoint, "/");
    EXPECT_EQ(mounts[1].fsType, "ext4");
    EXPECT_EQ(mounts[2].mountPoint, "/media/My Disk");
    EXPECT_EQ(mounts[2].fsType, "vfat");
    EXPECT_EQ(mounts[3].mountPoint, "/home");
    EXPECT_EQ(mounts[3].fsType, "btrfs");
}

TEST(PosixMounts, KeepsUserFilesystemsOnlyOncePerMountPointSorted)
{
    // Neither path nor type decides alone. tmpfs is kept at /tmp but dropped at /run and /dev/shm,
    // and /run/media is kept although /run is not. "/etcetera" shows that a directory rule must
    // match a whole path component rather than the bare letters "/etc". A mount point that is not
    // absolute is dropped.
    const std::vector<Mount> all = {
        {"/proc", "proc"},
        {"/", "overlay"},
        {"/sys/fs/cgroup", "tmpfs"},
        {"/dev/shm", "tmpfs"},
        {"/run", "tmpfs"},
        {"/run/user/1000", "tmpfs"},
        {"/run/user/1000/gvfs", "fuse.gvfsd-fuse"},
        {"/run/media/ann/USB", "vfat"},
        {"/tmp", "tmpfs"},
        {"/snap/core/123", "squashfs"},
        {"/media/cdrom", "autofs"},
        {"/media/cdrom", "iso9660"},
        {"/etc/hosts", "ext4"}, // a container's single-file bind mounts
        {"/etc/resolv.conf", "ext4"},
        {"/etcetera", "ext4"},
        {"/home", "ext4"},
        {"/home", "btrfs"}, // mounted over the first one
        {"/net/server", "nfs4"},
        {"relative", "ext4"},
    };
    std::vector<Mount> kept = posix::userMounts(all);
    // Pairs of strings compare as a whole and are printed in full on a failure, which shows at
    // once which mount is extra or missing.
    std::vector<std::pair<std::string, std::string>> got;
    for (const Mount& m : kept)
        got.emplace_back(m.mountPoint, m.fsType);
    // For a mount point listed twice the later entry counts, as it covers the earlier one: /home
    // is btrfs. At /media/cdrom the disc's iso9660 is kept and the autofs entry before it is not.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"/", "overlay"},
                       {"/etcetera", "ext4"},
                       {"/home", "btrfs"},
                       {"/media/cdrom", "iso9660"},
                       {"/net/server", "nfs4"},
                       {"/run/media/ann/USB", "vfat"},
                       {"/tmp", "tmpfs"},
                   }));
}

TEST(PosixMounts, RootIsThereEvenWithoutMountInfo)
{
    // An empty list stands for a system whose mounts could not be read. The root must be added
    // then, so that there is still one place to start from.
    std::vector<Mount> kept = posix::userMounts({});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].mountPoint, "/");
}

// ---------------------------------------------------------------------------------------
// Renaming

class PosixRename : public ::testing::Test
{
protected:
    std::unique_ptr<FileSystem> m_fs = makePosixFileSystem();
    TempDir m_dir;

    // Returns the handle even when the status is bad, since a helper with a return value cannot
    // stop the test. Callers therefore assert the handle before they use it.
    std::unique_ptr<DirectoryHandle> open(const std::string& dir)
    {
        FsStatus status;
        auto handle = m_fs->openDirectory(dir, status);
        EXPECT_TRUE(status.ok()) << dir << " errno " << status.sysErrno;
        return handle;
    }

    // Joins files and subdirectories into one sorted set, so a comparison covers the whole
    // directory and shows leftovers of either kind. The listing statuses are not checked: a
    // directory that cannot be read looks empty here.
    std::set<std::string> entries(const std::string& dir)
    {
        std::vector<std::string> f, d;
        m_fs->listFiles(dir, f);
        m_fs->listSubdirectories(dir, d);
        std::set<std::string> all(f.begin(), f.end());
        all.insert(d.begin(), d.end());
        return all;
    }
};

TEST_F(PosixRename, RenamesNonUtf8NamesByteExact)
{
    // The name holds a byte that is not UTF-8, a space and a control character, none of which may
    // be converted or escaped on the way to the kernel.
    const std::string from = "caf\xe9 \x01.JPG";
    // The literal is split because a hex escape takes all hex digits that follow. In one piece,
    // the zeros and the one would be read as part of \xfe.
    const std::string to = "PIC\xff\xfe"
                           "0001.jpg";
    ASSERT_TRUE(m_dir.writeFile(from, "picture"));
    auto handle = open(m_dir.path());
    ASSERT_TRUE(handle);

    FsStatus status = handle->renameNoReplace(from, to);
    EXPECT_TRUE(status.ok()) << status.sysErrno;
    EXPECT_EQ(entries(m_dir.path()), std::set<std::string>{to});
    EXPECT_EQ(m_dir.readFile(to), "picture");
}

TEST_F(PosixRename, ExistingTargetIsNeverReplaced)
{
    ASSERT_TRUE(m_dir.writeFile("a", "source"));
    ASSERT_TRUE(m_dir.writeFile("b", "target"));
    ASSERT_TRUE(m_dir.makeDir("d"));
    ASSERT_EQ(::symlink("nowhere", m_dir.file("dangling").c_str()), 0);
    auto handle = open(m_dir.path());
    ASSERT_TRUE(handle);

    // Covers a file, a directory and a link to nowhere. The last is the subtle one: a check that
    // follows links would find nothing there and call the name free, although a rename would then
    // replace the link.
    for (const char* target : {"b", "d", "dangling"}) {
        FsStatus status = handle->renameNoReplace("a", target);
        EXPECT_EQ(status.sysErrno, EEXIST) << target;
        EXPECT_EQ(status.code, kFileAlreadyExists) << target;
    }
    // An error status alone would not prove that the files are untouched, so the contents and the
    // set of names are compared as well.
    EXPECT_EQ(m_dir.readFile("a"), "source");
    EXPECT_EQ(m_dir.readFile("b"), "target");
    EXPECT_EQ(entries(m_dir.path()), (std::set<std::string>{"a", "b", "d", "dangling"}));
}

TEST_F(PosixRename, SameNameIsDoneWithoutTouchingTheFile)
{
    ASSERT_TRUE(m_dir.writeFile("F0001", "keep"));
    struct stat before, after;
    ASSERT_EQ(::stat(m_dir.file("F0001").c_str(), &before), 0);
    auto handle = open(m_dir.path());
    ASSERT_TRUE(handle);

    // Equal names need a path of their own. The kernel's no-replace rename would find the target
    // present and answer EEXIST, although there is nothing to do.
    EXPECT_TRUE(handle->renameNoReplace("F0001", "F0001").ok());
    ASSERT_EQ(::stat(m_dir.file("F0001").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    // A rename changes the inode's change time on the common Linux file systems, so an equal value
    // speaks for no rename having been made. The inode number alone would stay the same either
    // way.
    EXPECT_EQ(before.st_ctim.tv_nsec, after.st_ctim.tv_nsec);
    EXPECT_EQ(m_dir.readFile("F0001"), "keep");

    // The shortcut for equal names must still look for the file. Otherwise a run would report
    // success for a file that has been deleted in the meantime.
    FsStatus missing = handle->renameNoReplace("gone", "gone");
    EXPECT_EQ(missing.sysErrno, ENOENT);
    EXPECT_EQ(missing.code, kNoFileErrorCode);
}

TEST_F(PosixRename, VanishedSourceHasNoCodeVanishedDirectoryIsPathNotFound)
{
    ASSERT_TRUE(m_dir.makeDir("photos"));
    auto handle = open(m_dir.file("photos"));
    ASSERT_TRUE(handle);

    // The directory still exists, so ENOENT can only be about the source file, and that has no
    // code.
    FsStatus source = handle->renameNoReplace("never_there", "x");
    EXPECT_EQ(source.sysErrno, ENOENT);
    EXPECT_EQ(source.code, kNoFileErrorCode);

    // The handle stays open while its directory is removed. The next call is the same as the one
    // before and gets the same errno, but must give another code, so the errno is not enough and
    // the state of the directory has to be looked at.
    ASSERT_EQ(::rmdir(m_dir.file("photos").c_str()), 0);
    FsStatus dir = handle->renameNoReplace("never_there", "x");
    EXPECT_EQ(dir.sysErrno, ENOENT);
    EXPECT_EQ(dir.code, kPathNotFound);
}

TEST_F(PosixRename, RunStaysInItsDirectoryWhenTheDirectoryIsMoved)
{
    ASSERT_TRUE(m_dir.makeDir("photos"));
    ASSERT_TRUE(m_dir.writeFile("photos/a", "x"));
    auto handle = open(m_dir.file("photos"));
    ASSERT_TRUE(handle);
    ASSERT_EQ(::rename(m_dir.file("photos").c_str(), m_dir.file("moved").c_str()), 0);
    // With a new directory at the old path, a handle that kept the path and resolved it again
    // would look for "a" in the wrong place. The test expects the rename to land in the moved
    // directory and the new one to stay empty.
    ASSERT_TRUE(m_dir.makeDir("photos")); // a new directory under the old path

    EXPECT_TRUE(handle->renameNoReplace("a", "b").ok());
    EXPECT_EQ(entries(m_dir.file("moved")), std::set<std::string>{"b"});
    EXPECT_TRUE(entries(m_dir.file("photos")).empty());
}

TEST_F(PosixRename, NamesThatWouldLeaveTheDirectoryAreIllegal)
{
    ASSERT_TRUE(m_dir.makeDir("photos"));
    ASSERT_TRUE(m_dir.writeFile("photos/a", "x"));
    auto handle = open(m_dir.file("photos"));
    ASSERT_TRUE(handle);

    // Names must be single components. The length is given for the last one because the
    // constructor would otherwise stop at the NUL. The kernel stops there too, so it would see the
    // name "a" instead of the one asked for.
    const std::string bad[] = {"../escaped", "sub/b", "", ".", "..", std::string("a\0b", 3)};
    for (const std::string& to : bad) {
        FsStatus status = handle->renameNoReplace("a", to);
        EXPECT_EQ(status.sysErrno, EINVAL) << to;
        EXPECT_EQ(status.code, kBadFileName) << to;
    }
    // The source is held to the same rule. This path leads back to an existing file, so it is
    // refused for its form and not because nothing is found.
    EXPECT_EQ(handle->renameNoReplace("../photos/a", "b").code, kBadFileName);
    EXPECT_EQ(entries(m_dir.file("photos")), std::set<std::string>{"a"});
    // Looks at the parent too, where "../escaped" would have ended up.
    EXPECT_EQ(entries(m_dir.path()), std::set<std::string>{"photos"});
}

TEST_F(PosixRename, OverlongTargetIsABadFileName)
{
    ASSERT_TRUE(m_dir.writeFile("a", "x"));
    auto handle = open(m_dir.path());
    ASSERT_TRUE(handle);
    // Linux file systems commonly allow 255 bytes for a name, so this is one byte too long.
    FsStatus status = handle->renameNoReplace("a", std::string(256, 'n'));
    EXPECT_EQ(status.sysErrno, ENAMETOOLONG);
    EXPECT_EQ(status.code, kBadFileName);
    EXPECT_EQ(m_dir.readFile("a"), "x");
}

TEST_F(PosixRename, OpeningAMissingDirectoryOrAFileIsPathNotFound)
{
    ASSERT_TRUE(m_dir.writeFile("plain", "x"));
    for (const std::string& dir : {m_dir.file("missing"), m_dir.file("plain")}) {
        FsStatus status;
        EXPECT_EQ(m_fs->openDirectory(dir, status), nullptr) << dir;
        EXPECT_EQ(status.code, kPathNotFound) << dir;
        // The two rows fail for different reasons, a missing name and a file in place of a
        // directory, so the errno just has to be set. The code is the same for both.
        EXPECT_NE(status.sysErrno, 0) << dir;
    }
}

TEST_F(PosixRename, ReadOnlyDirectoryRefusesWithoutACode)
{
    if (isRoot())
        GTEST_SKIP() << "root may write into a directory of mode 0555; the read-only case is "
                        "covered with a read-only bind mount elsewhere";
    ASSERT_TRUE(m_dir.makeDir("ro"));
    ASSERT_TRUE(m_dir.writeFile("ro/a", "x"));
    // Mode 0555 takes write permission away and leaves read and search. The directory can still be
    // opened and listed, so the refusal comes from the rename itself.
    ASSERT_EQ(::chmod(m_dir.file("ro").c_str(), 0555), 0);
    auto handle = open(m_dir.file("ro"));
    ASSERT_TRUE(handle);
    FsStatus status = handle->renameNoReplace("a", "b");
    EXPECT_EQ(status.sysErrno, EACCES);
    EXPECT_EQ(status.code, kNoFileErrorCode);
    EXPECT_EQ(entries(m_dir.file("ro")), std::set<std::string>{"a"});
}

// ---------------------------------------------------------------------------------------
// The fallbacks, forced on a real directory

// Calls the kernel unless told to fail a call with an errno; counts every call.
class ScriptedCalls : public posix::RenameCalls
{
public:
    // Keys are the names that the overrides below pass to run(). A misspelt key is never matched,
    // and the real call is made instead.
    std::map<std::string, int> failWith;   // call name -> errno, every time
    std::map<std::string, int> failOnce;   // call name -> errno, the next time only
    std::map<std::string, int> answerOnce; // call name -> errno after doing the work, once
    // Counts attempts, including those the script makes fail. Reading a name that was not called
    // adds it with 0, so tests can compare with 0 directly.
    std::map<std::string, int> count;
    std::function<void()> beforeRenameat; // another process, just before a plain rename

    int renameat2(int fd, const char* from, const char* to, unsigned flags) override
    {
        // The qualified name calls the base class directly. An unqualified call would come back to
        // this override and recurse without end.
        return run("renameat2", [&] { return RenameCalls::renameat2(fd, from, to, flags); });
    }
    int linkat(int fd, const char* from, const char* to) override
    {
        return run("linkat", [&] { return RenameCalls::linkat(fd, from, to); });
    }
    int unlinkat(int fd, const char* name) override
    {
        return run("unlinkat", [&] { return RenameCalls::unlinkat(fd, name); });
    }
    int renameat(int fd, const char* from, const char* to) override
    {
        // Runs outside run(), so the hook also fires when the script then makes the rename fail.
        if (beforeRenameat)
            beforeRenameat();
        return run("renameat", [&] { return RenameCalls::renameat(fd, from, to); });
    }
    int fstatat(int fd, const char* name, struct stat* st) override
    {
        return run("fstatat", [&] { return RenameCalls::fstatat(fd, name, st); });
    }
    int createExclusive(int fd, const char* name) override
    {
        return run("createExclusive", [&] { return RenameCalls::createExclusive(fd, name); });
    }

private:
    // Decides what a call does, in a fixed order: a single failure first, then a lasting one, then
    // a false failure after real work, and otherwise the plain kernel call. Failures look like
    // those of a system call, with -1 returned and the reason in errno. An entry in failWith
    // therefore keeps one in answerOnce for the same call from being reached.
    template <typename Call> int run(const std::string& call, Call real)
    {
        ++count[call];
        if (auto it = failOnce.find(call); it != failOnce.end()) {
            errno = it->second;
            // Removed once used, so that the next call of the same name falls through to the other
            // rules. The errno has been read before, because erasing ends the iterator's life.
            failOnce.erase(it);
            return -1;
        }
        if (auto it = failWith.find(call); it != failWith.end()) {
            errno = it->second;
            return -1;
        }
        if (auto it = answerOnce.find(call); it != answerOnce.end()) {
            // The lost reply of a FUSE or network filesystem: done, but reported as failed.
            const int err = it->second;
            answerOnce.erase(it);
            // If the real call fails, its own errno is passed on. The scripted one is kept for the
            // case where the work was done.
            if (real() < 0)
                return -1;
            // Set after the real call, which may change errno itself.
            errno = err;
            return -1;
        }
        return real();
    }
};

// Runs the rename function on a real directory with scripted calls. m_refused carries what was
// learned from one rename to the next, so consecutive renames within a test behave as one run
// until restart() begins another.
class RenameFallback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.writeFile("a", "source"));
        // O_PATH gives a descriptor that just names the directory and needs no read permission on
        // it. That is enough for calls that take a directory descriptor and a relative name.
        m_fd = ::open(m_dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(m_fd, 0);
    }
    void TearDown() override { ::close(m_fd); }

    FsStatus rename(const std::string& from, const std::string& to)
    {
        // Hands over the same refusals and calls each time, which is what lets a later rename skip
        // a step that an earlier one found to be refused.
        return posix::renameNoReplaceAt(m_fd, from, to, m_refused, m_calls);
    }
    // Begins a new run: counts, one-time failures and the hook are cleared together with the
    // remembered refusals. Files on disk stay as they are, so a test that needs a fresh start
    // there has to restore them itself.
    void restart(const std::map<std::string, int>& failWith = {})
    {
        m_calls = ScriptedCalls();
        m_calls.failWith = failWith;
        m_refused = {};
    }
    // Every name in the directory, hidden ones included (a leftover reservation or temporary
    // name would show here).
    std::set<std::string> entries()
    {
        // Lists files alone, which is enough because the tests of this fixture make no
        // subdirectories in the directory they compare.
        std::vector<std::string> out;
        makePosixFileSystem()->listFiles(m_dir.path(), out);
        return {out.begin(), out.end()};
    }

    TempDir m_dir;
    int m_fd = -1;
    ScriptedCalls m_calls;
    posix::FileSystemRefusals m_refused;
};

// Names the step that finally did the rename: the kernel's no-replace flag, a hard link followed
// by an unlink, or an empty file created to hold the target name and then renamed over.
enum class Via
{
    Renameat2,
    Link,
    Reservation
};

TEST_F(RenameFallback, EachRefusalStepsDownAndOnlyFileSystemRefusalsAreKept)
{
    struct Row
    {
        int renameat2Err; // 0: works
        int linkatErr;    // 0: works
        Via via;
        bool flagKept;  // remembered: renameat2 is not asked again in this run
        bool linksKept; // remembered: linkat is not asked again in this run
    };
    // A refusal of the flag is remembered whichever of the three errnos it has. For links the
    // errno decides: EOPNOTSUPP and ENOSYS speak for the whole file system and are remembered,
    // while EPERM, EMLINK and EXDEV may concern one file and are not.
    const Row rows[] = {
        {0, 0, Via::Renameat2, false, false},
        {EINVAL, 0, Via::Link, true, false},
        {ENOSYS, 0, Via::Link, true, false},
        {EOPNOTSUPP, 0, Via::Link, true, false},
        {EINVAL, EPERM, Via::Reservation, true, false}, // FAT, or protected hard links
        {EINVAL, EMLINK, Via::Reservation, true, false},
        {EINVAL, EXDEV, Via::Reservation, true, false},
        {EINVAL, EOPNOTSUPP, Via::Reservation, true, true},
        {ENOSYS, ENOSYS, Via::Reservation, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "renameat2 errno " << row.renameat2Err
                                          << ", linkat errno " << row.linkatErr);
        std::map<std::string, int> script;
        // A 0 must not enter the script. run() goes by the presence of a key, so an entry with 0
        // would make the call fail with errno 0.
        if (row.renameat2Err)
            script["renameat2"] = row.renameat2Err;
        if (row.linkatErr)
            script["linkat"] = row.linkatErr;
        restart(script);

        ASSERT_TRUE(rename("a", "b").ok());
        EXPECT_EQ(entries(), std::set<std::string>{"b"});
        EXPECT_EQ(m_dir.readFile("b"), "source");
        // The reservation is reached through a refused link, so linkat is counted once for both
        // fallbacks and not at all when the flag works.
        EXPECT_EQ(m_calls.count["linkat"], row.via == Via::Renameat2 ? 0 : 1);
        EXPECT_EQ(m_calls.count["createExclusive"], row.via == Via::Reservation ? 1 : 0);
        EXPECT_EQ(m_calls.count["renameat"], row.via == Via::Reservation ? 1 : 0);
        EXPECT_EQ(m_refused.noReplaceFlag, row.flagKept);
        EXPECT_EQ(m_refused.hardLinks, row.linksKept);
        // This rename uses the same script and adds to the counts, so it has to come after the
        // checks on them. The next restart() clears them again.
        ASSERT_TRUE(rename("b", "a").ok()); // back for the next row
    }
}

TEST_F(RenameFallback, ARunDoesNotAskARefusedFlagOrMissingLinksAgain)
{
    restart({{"renameat2", EINVAL}});
    ASSERT_TRUE(rename("a", "b").ok());
    ASSERT_TRUE(rename("b", "c").ok());
    ASSERT_TRUE(rename("c", "d").ok());
    EXPECT_EQ(m_calls.count["renameat2"], 1);
    // Each of the three renames makes its own link, while the refused flag was asked for once, by
    // the first.
    EXPECT_EQ(m_calls.count["linkat"], 3);

    // A new run forgets what the last one learned, so the flag is asked for once more. The first
    // rename tries all three steps; the second goes straight to the reservation, which gives one
    // renameat2, one linkat and two createExclusive calls.
    restart({{"renameat2", EINVAL}, {"linkat", EOPNOTSUPP}});
    ASSERT_TRUE(rename("d", "e").ok());
    ASSERT_TRUE(rename("e", "f").ok());
    EXPECT_EQ(m_calls.count["renameat2"], 1);
    EXPECT_EQ(m_calls.count["linkat"], 1);
    EXPECT_EQ(m_calls.count["createExclusive"], 2);
    EXPECT_EQ(entries(), std::set<std::string>{"f"});
}

TEST_F(RenameFallback, LinksRefusedForOneFileAreStillTriedForTheNext)
{
    // fs.protected_hardlinks refuses a link to a file the user does not own with EPERM;
    // the user's own files in the same directory can still be linked.
    ASSERT_TRUE(m_dir.writeFile("own", "mine"));
    restart({{"renameat2", EINVAL}});
    // Set after restart(), which would clear it. The first linkat, for "a", is refused and the
    // second, for "own", reaches the kernel.
    m_calls.failOnce["linkat"] = EPERM;

    ASSERT_TRUE(rename("a", "b").ok());
    ASSERT_TRUE(rename("own", "c").ok());

    EXPECT_EQ(m_calls.count["linkat"], 2);
    EXPECT_EQ(m_calls.count["createExclusive"], 1) << "only the refused file is reserved";
    // Had the EPERM been remembered, "own" would have gone through a reservation as well, and the
    // counts above would be 1 and 2.
    EXPECT_FALSE(m_refused.hardLinks);
    EXPECT_EQ(entries(), (std::set<std::string>{"b", "c"}));
    EXPECT_EQ(m_dir.readFile("c"), "mine");
}

TEST_F(RenameFallback, ExistingTargetIsRefusedOnEveryPath)
{
    ASSERT_TRUE(m_dir.writeFile("b", "target"));
    // The scripts lead to the flag, the link and the reservation in turn. With the target in
    // place, linkat and the exclusive create both fail with EEXIST by themselves, so no separate
    // check is needed that another process could slip past.
    const std::vector<std::map<std::string, int>> scripts = {
        {},
        {{"renameat2", EINVAL}},
        {{"renameat2", EINVAL}, {"linkat", EPERM}},
    };
    for (const auto& script : scripts) {
        restart(script);
        FsStatus status = rename("a", "b");
        EXPECT_EQ(status.sysErrno, EEXIST) << script.size();
        EXPECT_EQ(status.code, kFileAlreadyExists) << script.size();
        EXPECT_FALSE(status.tookEffect);
        // renameat belongs to the last step and may run only once the target name has been
        // reserved. Here the reservation fails, so it must not be reached.
        EXPECT_EQ(m_calls.count["renameat"], 0) << "a plain rename would replace the target";
    }
    EXPECT_EQ(m_dir.readFile("a"), "source");
    EXPECT_EQ(m_dir.readFile("b"), "target");
    EXPECT_EQ(entries(), (std::set<std::string>{"a", "b"}));
}

TEST_F(RenameFallback, TargetThatIsASecondLinkOfTheSourceIsAnExistingTarget)
{
    // Same device and inode, two entries: not a case-only rename. A plain rename would do
    // nothing and report success; the run must report the taken name and keep both.
    ASSERT_EQ(::link(m_dir.file("a").c_str(), m_dir.file("A").c_str()), 0);
    // The same three routes as in the test above, now with a target that has the same inode as the
    // source. An inode comparison alone would take this pair for one file whose name changes in
    // case.
    for (const auto& script : std::vector<std::map<std::string, int>>{
             {}, {{"renameat2", EINVAL}}, {{"renameat2", EINVAL}, {"linkat", EPERM}}}) {
        restart(script);
        FsStatus status = rename("a", "A");
        EXPECT_EQ(status.sysErrno, EEXIST) << script.size();
        EXPECT_EQ(entries(), (std::set<std::string>{"a", "A"})) << script.size();
    }
}

TEST_F(RenameFallback, FailuresOtherThanRefusalsAreReportedAndLeaveNothingBehind)
{
    struct Row
    {
        std::map<std::string, int> script;
        int err;
        int code;
        bool flagKept;
    };
    // Flag errors such as EACCES end the rename at once, since another method would not help.
    // After a refused flag, the error of the step that follows is the one reported. The fstatat
    // row shows that a failed look at an entry also ends the rename and does not lead on to the
    // next step.
    const Row rows[] = {
        {{{"renameat2", EACCES}}, EACCES, kNoFileErrorCode, false},
        {{{"renameat2", EIO}}, EIO, kDeviceIoError, false},
        {{{"renameat2", EBUSY}}, EBUSY, kFileAlreadyOpen, false},
        {{{"renameat2", EINVAL}, {"linkat", ENOSPC}}, ENOSPC, kDiskFull, true},
        // The name, not the flag: the next row asks renameat2 again.
        {{{"renameat2", EINVAL}, {"linkat", EINVAL}}, EINVAL, kBadFileName, false},
        {{{"renameat2", EINVAL}, {"fstatat", EACCES}}, EACCES, kNoFileErrorCode, true},
        {{{"renameat2", EINVAL}, {"linkat", EPERM}, {"createExclusive", ENOSPC}},
         ENOSPC,
         kDiskFull,
         true},
        // The reservation goes again when the rename over it fails.
        {{{"renameat2", EINVAL}, {"linkat", EPERM}, {"renameat", EROFS}},
         EROFS,
         kNoFileErrorCode,
         true},
        {{{"renameat2", EINVAL}, {"linkat", EPERM}, {"renameat", EIO}}, EIO, kDeviceIoError, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "script of " << row.script.size() << " calls, errno " << row.err);
        restart(row.script);
        FsStatus status = rename("a", "b");
        EXPECT_EQ(status.sysErrno, row.err);
        EXPECT_EQ(status.code, row.code);
        EXPECT_FALSE(status.tookEffect);
        // Whatever the failing step had prepared must be gone again, so the directory has to look
        // as it did before the call. This also leaves the source in place for the next row.
        EXPECT_EQ(entries(), std::set<std::string>{"a"});
        // EINVAL from renameat2 can mean an unknown flag or a bad name. When linkat answers EINVAL
        // too, the name is blamed and the flag is not marked as refused, so one bad name does not
        // push the rest of a run onto the fallbacks.
        EXPECT_EQ(m_refused.noReplaceFlag, row.flagKept);
    }
}

TEST_F(RenameFallback, FailedUnlinkTakesTheNewLinkAwayAgain)
{
    restart({{"renameat2", EINVAL}});
    // The link "b" is made first, then the unlink of "a" fails and uses up the entry. The second
    // unlink, of "b", reaches the kernel, which gives the count of 2 checked below.
    m_calls.failOnce["unlinkat"] = EIO; // the unlink of "a" fails; the undo of "b" works
    FsStatus status = rename("a", "b");
    EXPECT_EQ(status.sysErrno, EIO);
    EXPECT_EQ(status.code, kDeviceIoError);
    EXPECT_FALSE(status.tookEffect);
    EXPECT_EQ(m_calls.count["unlinkat"], 2);
    EXPECT_EQ(entries(), std::set<std::string>{"a"});
    EXPECT_EQ(m_dir.readFile("a"), "source");
}

TEST_F(RenameFallback, CallThatFailsAfterDoingItsWorkNeverCostsTheFile)
{
    // Each call of the fallbacks in turn removes or moves a name and then answers EIO. The
    // file must survive under one of its names, and when that is the new one, say so.
    struct Row
    {
        std::map<std::string, int> script;
        std::string call;
        std::set<std::string> after;
        bool tookEffect;
    };
    // In the first row "b" is linked and "a" really is removed before the error comes back. Taking
    // "b" away again, as after a true failure, would delete the last name of the file. The
    // reported state therefore has to follow from which names exist, not from the error alone.
    const Row rows[] = {
        {{{"renameat2", EINVAL}}, "unlinkat", {"b"}, true},
        {{{"renameat2", EINVAL}, {"linkat", EPERM}}, "renameat", {"b"}, true},
        // A link made despite its error stays: two names of one file, nothing lost.
        {{{"renameat2", EINVAL}}, "linkat", {"a", "b"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        // A row leaves "b" or both names behind, so both are cleared and the source is written
        // anew. Otherwise the next row would meet an existing target.
        TempDir::removeTree(m_dir.file("a"));
        TempDir::removeTree(m_dir.file("b"));
        ASSERT_TRUE(m_dir.writeFile("a", "source"));
        restart(row.script);
        // The named call has no lasting failure in its row's script, so run() gets as far as this
        // entry.
        m_calls.answerOnce[row.call] = EIO;

        FsStatus status = rename("a", "b");

        EXPECT_EQ(status.sysErrno, EIO);
        EXPECT_EQ(status.code, kDeviceIoError);
        // tookEffect separates the two kinds of failure: the errno is EIO in all rows, but in the
        // first two the file now has its new name and callers must go on with that one.
        EXPECT_EQ(status.tookEffect, row.tookEffect);
        EXPECT_EQ(entries(), row.after);
        for (const std::string& name : row.after)
            EXPECT_EQ(m_dir.readFile(name), "source") << name;
    }
}

TEST_F(RenameFallback, TargetCreatedWhileTheReservationIsHeldIsNotReplaced)
{
    // Neither the flag nor links: another process creates the target just before the
    // plain rename. It must find the name taken, and whatever it made must survive.
    restart({{"renameat2", EINVAL}, {"linkat", EPERM}});
    int theirCreate = 0;
    // Plays the other process at the one moment that matters, when the reservation exists and the
    // rename over it has not been made yet.
    m_calls.beforeRenameat = [&] {
        int fd = ::open(m_dir.file("b").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Keeps the errno at once, before another call can change it. 0 would mean that the name
        // was free and the other file was created.
        theirCreate = fd >= 0 ? 0 : errno;
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "theirs", 6), 6);
            ::close(fd);
        }
    };

    FsStatus status = rename("a", "b");

    // O_EXCL fails on any existing entry, so EEXIST shows that the reservation was holding the
    // name when the other process tried.
    EXPECT_EQ(theirCreate, EEXIST) << "the target name was free for another process";
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(entries(), std::set<std::string>{"b"});
    EXPECT_EQ(m_dir.readFile("b"), "source");
}

TEST_F(RenameFallback, VanishedDirectoryIsPathNotFoundOnTheFallbackPaths)
{
    TempDir other;
    int fd = ::open(other.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The open descriptor keeps referring to the removed directory, in which no name can be found
    // or created any more.
    ASSERT_EQ(::rmdir(other.path().c_str()), 0);
    for (const auto& script : std::vector<std::map<std::string, int>>{
             {{"renameat2", EINVAL}}, {{"renameat2", EINVAL}, {"linkat", EPERM}}}) {
        restart(script);
        // Called directly because the fixture's helper works on m_fd, and that directory still
        // exists.
        FsStatus status = posix::renameNoReplaceAt(fd, "a", "b", m_refused, m_calls);
        EXPECT_EQ(status.sysErrno, ENOENT) << script.size();
        EXPECT_EQ(status.code, kPathNotFound) << script.size();
    }
    EXPECT_TRUE(posix::directoryIsGone(fd));
    // Asks about a live directory as well, since a function that said yes to everything would pass
    // the line above.
    EXPECT_FALSE(posix::directoryIsGone(m_fd));
    ::close(fd);
}

} // namespace
} // namespace quillet
