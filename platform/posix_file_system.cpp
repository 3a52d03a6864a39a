#include "platform/file_system.h"
#include "platform/posix_entries.h"
#include "platform/posix_mounts.h"
#include "platform/posix_rename.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

FsStatus listingFailure(int err)
{
    return {err, fileErrorCodeForErrno(err, FsOperation::Listing)};
}

enum class EntryKind
{
    Directory,
    File,
    Gone
};

// A symlink counts as what it points to when that is a directory, so that the directory list
// can go through it; a symlink to a file, a dangling one or a loop is listed as a file and
// renamed as the link itself.
EntryKind kindOf(int dirfd, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_DIR:
        return EntryKind::Directory;
    case DT_LNK:
    case DT_UNKNOWN: { // some filesystems (XFS without ftype, many FUSE) never fill d_type
        // An entry may be an automount point (a cdrom, a /net host): asking what it is must not
        // mount it, or one listing could wait for a server or a drive the user never chose.
        struct stat st;
        if (::fstatat(dirfd, entry.d_name, &st, AT_NO_AUTOMOUNT) == 0)
            return S_ISDIR(st.st_mode) ? EntryKind::Directory : EntryKind::File;
        if (::fstatat(dirfd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0)
            return EntryKind::File;
        return EntryKind::Gone; // removed since readdir saw it
    }
    default:
        return EntryKind::File;
    }
}

// Lists `dir` into `files` and `directories`, either of which may be null when not wanted.
FsStatus listEntries(const std::string& dir, std::vector<std::string>* files,
                     std::vector<std::string>* directories, DirectoryIdentity& identity)
{
    if (files)
        files->clear();
    if (directories)
        directories->clear();
    identity = {};
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return listingFailure(errno);
    int fd = ::dirfd(d);
    // The identity of what was read, from the descriptor: a stat of the path could already
    // see a directory put there after the opendir.
    struct stat self;
    if (::fstat(fd, &self) != 0) {
        int err = errno;
        ::closedir(d);
        return listingFailure(err);
    }
    identity = {std::uint64_t(self.st_dev), std::uint64_t(self.st_ino)};
    const int err = posix::forEachEntry(d, [&](const dirent& entry) {
        const EntryKind kind = kindOf(fd, entry);
        if (kind == EntryKind::File && files)
            files->emplace_back(entry.d_name);
        else if (kind == EntryKind::Directory && directories)
            directories->emplace_back(entry.d_name);
    });
    ::closedir(d);
    if (err != 0) {
        // Half a listing would offer files to rename as if they were all there were.
        if (files)
            files->clear();
        if (directories)
            directories->clear();
        identity = {};
        return listingFailure(err);
    }
    return FsStatus::success();
}

class PosixFileSystem : public FileSystem
{
public:
    std::vector<Mount> mounts() override
    {
        // The mount table alone: a mount point is never looked at here, so a mount whose
        // server or drive does not answer cannot hold up the drive list (or the start-up).
        std::ifstream in("/proc/self/mountinfo", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return posix::userMounts(posix::parseMountInfo(text));
    }

    std::string workingDirectory() override
    {
        // A working directory that has been removed has no path any more; the root is the
        // one directory that is always there to show instead.
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return "/";
        std::string path(cwd);
        std::free(cwd);
        return path;
    }

    FsStatus listSubdirectories(const std::string& dir, std::vector<std::string>& out) override
    {
        DirectoryIdentity ignored;
        return listEntries(dir, nullptr, &out, ignored);
    }

    using FileSystem::listFiles;
    FsStatus listFiles(const std::string& dir, std::vector<std::string>& out,
                       DirectoryIdentity& identity) override
    {
        return listEntries(dir, &out, nullptr, identity);
    }

    FsStatus listDirectory(const std::string& dir, DirectoryListing& out) override
    {
        return listEntries(dir, &out.files, &out.subdirectories, out.identity);
    }

    std::unique_ptr<DirectoryHandle> openDirectory(const std::string& dir,
                                                   FsStatus& status) override
    {
        return posix::openRenameDirectory(dir, status);
    }
};

} // namespace

std::unique_ptr<FileSystem> makePosixFileSystem()
{
    return std::make_unique<PosixFileSystem>();
}

} // namespace quillet
