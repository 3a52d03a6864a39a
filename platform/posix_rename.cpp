#include "platform/posix_rename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quillet::posix {

int RenameCalls::renameat2(int dirfd, const char* from, const char* to, unsigned flags)
{
    return ::renameat2(dirfd, from, dirfd, to, flags);
}

int RenameCalls::linkat(int dirfd, const char* from, const char* to)
{
    // No AT_SYMLINK_FOLLOW: a listed symlink is renamed itself, not the file it points to.
    return ::linkat(dirfd, from, dirfd, to, 0);
}

int RenameCalls::unlinkat(int dirfd, const char* name)
{
    return ::unlinkat(dirfd, name, 0);
}

int RenameCalls::renameat(int dirfd, const char* from, const char* to)
{
    return ::renameat(dirfd, from, dirfd, to);
}

int RenameCalls::fstatat(int dirfd, const char* name, struct stat* st)
{
    return ::fstatat(dirfd, name, st, AT_SYMLINK_NOFOLLOW);
}

RenameCalls& realRenameCalls()
{
    static RenameCalls calls;
    return calls;
}

bool directoryIsGone(int dirfd)
{
    // rmdir drops the last link of a directory that is still open; a directory that was only
    // moved keeps its links, and the renames go on inside it through the handle.
    struct stat st;
    return ::fstat(dirfd, &st) != 0 || st.st_nlink == 0;
}

namespace {

FsStatus failure(int dirfd, int err)
{
    bool gone = err == ENOENT && directoryIsGone(dirfd);
    return {err, fileErrorCodeForErrno(err, FsOperation::Rename, gone)};
}

// renameat2 answers these when the filesystem (NFS, FUSE, CIFS, old kernels) does not know
// RENAME_NOREPLACE; any other error is the rename's own.
bool flagRefused(int err)
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// linkat answers these when the filesystem has no hard links (FAT, exFAT, many FUSE), when
// the file cannot take another link, or when the kernel refuses to link a file the user does
// not own (fs.protected_hardlinks); a plain rename may still be allowed then.
bool linkRefused(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK || err == EXDEV;
}

enum class Outcome
{
    Done,
    Refused
};

Outcome tryLinkUnlink(int dirfd, const char* from, const char* to, RenameCalls& calls,
                      FsStatus& status)
{
    if (calls.linkat(dirfd, from, to) != 0) {
        int err = errno;
        if (linkRefused(err))
            return Outcome::Refused;
        status = failure(dirfd, err);
        return Outcome::Done;
    }
    if (calls.unlinkat(dirfd, from) != 0) {
        int err = errno;
        // Take the new name away again so that the failed row leaves one file, not two
        // names of it. Should that fail too, both names remain: nothing is lost, and the
        // user sees the original failure.
        calls.unlinkat(dirfd, to);
        status = failure(dirfd, err);
        return Outcome::Done;
    }
    status = FsStatus::success();
    return Outcome::Done;
}

FsStatus checkThenRename(int dirfd, const char* from, const char* to, RenameCalls& calls)
{
    // The last resort, for a filesystem with neither RENAME_NOREPLACE nor hard links. A file
    // that another process creates under `to` between the check and the rename is replaced;
    // no call of such a filesystem closes that window. It is never a copy and delete.
    struct stat st;
    if (calls.fstatat(dirfd, to, &st) == 0)
        return failure(dirfd, EEXIST);
    if (errno != ENOENT)
        return failure(dirfd, errno);
    if (calls.renameat(dirfd, from, to) != 0)
        return failure(dirfd, errno);
    return FsStatus::success();
}

} // namespace

FsStatus renameNoReplaceAt(int dirfd, const std::string& from, const std::string& to,
                           RenameMethod& method, RenameCalls& calls)
{
    // A name the kernel would read as a path, or cut short at a NUL, is not a name in this
    // directory: refusing it keeps every rename of a run inside the one directory.
    if (!isPlainFileName(from) || !isPlainFileName(to))
        return failure(dirfd, EINVAL);

    // renameat2 would call a file its own existing target. A row that keeps its name is
    // done as long as the file is still there.
    if (from == to) {
        struct stat st;
        if (calls.fstatat(dirfd, from.c_str(), &st) != 0)
            return failure(dirfd, errno);
        return FsStatus::success();
    }

    if (method == RenameMethod::Renameat2) {
        if (calls.renameat2(dirfd, from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0)
            return FsStatus::success();
        if (!flagRefused(errno))
            return failure(dirfd, errno);
    }

    if (method <= RenameMethod::LinkUnlink) {
        FsStatus status;
        if (tryLinkUnlink(dirfd, from.c_str(), to.c_str(), calls, status) == Outcome::Done) {
            // Step down only once link/unlink has worked here: an EINVAL of renameat2 may
            // just as well have been a name the filesystem refuses.
            if (status.ok())
                method = RenameMethod::LinkUnlink;
            return status;
        }
    }

    FsStatus status = checkThenRename(dirfd, from.c_str(), to.c_str(), calls);
    if (status.ok())
        method = RenameMethod::CheckRename;
    return status;
}

namespace {

class PosixDirectoryHandle : public DirectoryHandle
{
public:
    PosixDirectoryHandle(int fd, RenameCalls& calls) : m_fd(fd), m_calls(calls) {}
    ~PosixDirectoryHandle() override { ::close(m_fd); }

    PosixDirectoryHandle(const PosixDirectoryHandle&) = delete;
    PosixDirectoryHandle& operator=(const PosixDirectoryHandle&) = delete;

    FsStatus renameNoReplace(const std::string& from, const std::string& to) override
    {
        return renameNoReplaceAt(m_fd, from, to, m_method, m_calls);
    }

private:
    int m_fd;
    RenameCalls& m_calls;
    RenameMethod m_method = RenameMethod::Renameat2;
};

} // namespace

std::unique_ptr<DirectoryHandle> openRenameDirectory(const std::string& dir, FsStatus& status,
                                                     RenameCalls& calls)
{
    // O_PATH needs no read permission on the directory itself: a directory the user may
    // write but not list can still be renamed in, as a path-based rename would allow.
    int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        status = {err, fileErrorCodeForErrno(err, FsOperation::Rename, err == ENOENT)};
        return nullptr;
    }
    status = FsStatus::success();
    return std::make_unique<PosixDirectoryHandle>(fd, calls);
}

} // namespace quillet::posix
