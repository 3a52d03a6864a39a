#include "platform/posix_rename.h"

#include "platform/posix_entries.h"

#include <atomic>
#include <cerrno>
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
    return ::fstatat(dirfd, name, st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

int RenameCalls::createExclusive(int dirfd, const char* name)
{
    // O_EXCL also refuses a dangling symlink at the name, so nothing is created elsewhere.
    return ::openat(dirfd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// renameat2 answers these when the filesystem (NFS, FUSE, CIFS, old kernels) does not know
// RENAME_NOREPLACE; any other error is the rename's own. EINVAL may also be a name the
// filesystem refuses, which the fallback then reports.
bool flagRefused(int err)
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// linkat answers these when no link can be made where a plain rename may still be allowed:
// the filesystem has no hard links (FAT, exFAT, many FUSE: EPERM, EOPNOTSUPP, ENOSYS), the
// file cannot take another link (EMLINK), or the kernel refuses to link a file the user does
// not own (fs.protected_hardlinks: EPERM).
bool linkRefused(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK || err == EXDEV;
}

// Only these say something about the filesystem as a whole. EPERM is also what FAT answers,
// but it is what protected hard links answer for one file too: a run on FAT pays one refused
// linkat per row rather than lose the link method for the user's own files elsewhere.
bool linksRefusedByFileSystem(int err)
{
    return err == EOPNOTSUPP || err == ENOSYS;
}

class NoReplaceRename
{
public:
    NoReplaceRename(int dirfd, const std::string& from, const std::string& to,
                    FileSystemRefusals& refused, RenameCalls& calls)
        : m_dirfd(dirfd), m_from(from.c_str()), m_to(to.c_str()), m_refused(refused), m_calls(calls)
    {
    }

    // `caseOnly` is false for the two steps of a case-only rename, which must not start
    // another one.
    FsStatus run(bool caseOnly = true)
    {
        m_caseOnly = caseOnly;
        if (!m_refused.noReplaceFlag) {
            if (m_calls.renameat2(m_dirfd, m_from, m_to, RENAME_NOREPLACE) == 0)
                return FsStatus::success();
            const int err = errno;
            if (err == EEXIST)
                return existingTarget();
            if (!flagRefused(err))
                return failure(m_dirfd, err);
            FsStatus status = withoutTheFlag();
            // ENOSYS and EOPNOTSUPP are about the flag. EINVAL is too, unless the fallback
            // finds the name itself invalid; then the next row asks the flag again.
            if (err != EINVAL || status.sysErrno != EINVAL)
                m_refused.noReplaceFlag = true;
            return status;
        }
        return withoutTheFlag();
    }

private:
    FsStatus withoutTheFlag()
    {
        // The file's identity, before anything is done: every later step that removes a name
        // first checks whose name it is.
        if (m_calls.fstatat(m_dirfd, m_from, &m_source) != 0)
            return failure(m_dirfd, errno);

        if (!m_refused.hardLinks) {
            if (m_calls.linkat(m_dirfd, m_from, m_to) == 0)
                return unlinkOldName();
            const int err = errno;
            if (err == EEXIST)
                return existingTarget();
            // A linkat that answers an error after it made the link leaves a second name of
            // the file: nothing lost, and not removed, since it cannot be told apart from a
            // name someone else made.
            if (!linkRefused(err))
                return failure(m_dirfd, err);
            if (linksRefusedByFileSystem(err))
                m_refused.hardLinks = true;
        }
        return renameOverReservation();
    }

    // After linkat(from, to): the file has both names; the old one goes.
    FsStatus unlinkOldName()
    {
        if (m_calls.unlinkat(m_dirfd, m_from) == 0)
            return FsStatus::success();
        FsStatus status = failure(m_dirfd, errno);

        // The unlink may have removed the old name and failed only in its answer (a FUSE or
        // network filesystem whose reply got lost). Then the new name is the file's only one,
        // and taking it away would lose the file. So the old name is asked afresh, and the
        // new one goes only while the old one still holds the same file.
        struct stat now;
        const bool oldAnswered = m_calls.fstatat(m_dirfd, m_from, &now) == 0;
        const int askErr = errno;
        if (!oldAnswered || !sameFile(now, m_source)) {
            // The old name is gone, holds another file, or cannot be asked (the filesystem no
            // longer answers): keep the new name. When the old name is known to be gone and
            // the new one holds the file, the row has its new name.
            const bool oldGone = oldAnswered || askErr == ENOENT;
            status.tookEffect =
                oldGone && m_calls.fstatat(m_dirfd, m_to, &now) == 0 && sameFile(now, m_source);
            return status;
        }
        // Both names hold the file: the failed row is to leave one. The new name is removed
        // only while it still is this file's (not a file put there since). Should that
        // unlink fail, both names remain; should it fail after doing its work, the old name
        // still holds the file. Either way nothing is lost, and the user sees the failure.
        if (m_calls.fstatat(m_dirfd, m_to, &now) == 0 && sameFile(now, m_source))
            m_calls.unlinkat(m_dirfd, m_to);
        return status;
    }

    // The last resort, for a filesystem with neither RENAME_NOREPLACE nor hard links. The
    // target name is first taken with O_CREAT|O_EXCL, which the filesystem does atomically:
    // from then on no other process can create a file of that name, and the plain rename that
    // follows replaces only the empty file this run created. What remains: a process that
    // deletes that empty file and creates its own in its place between the two calls, or
    // writes into it, loses what it wrote; it would have had to touch a file it did not make.
    FsStatus renameOverReservation()
    {
        const int fd = m_calls.createExclusive(m_dirfd, m_to);
        if (fd < 0) {
            const int err = errno;
            // A create that made the file but answered an error leaves an empty file behind;
            // it cannot be told from one another process made, so it stays.
            return err == EEXIST ? existingTarget() : failure(m_dirfd, err);
        }
        struct stat reservation;
        const bool known = ::fstat(fd, &reservation) == 0;
        ::close(fd);
        if (!known) {
            const int err = errno;
            m_calls.unlinkat(m_dirfd, m_to); // made a moment ago by this run, empty
            return failure(m_dirfd, err);
        }

        if (m_calls.renameat(m_dirfd, m_from, m_to) == 0)
            return FsStatus::success();
        FsStatus status = failure(m_dirfd, errno);

        // The reservation goes on every failure, but only while the name still holds it: a
        // rename that failed after doing its work has put the file there instead.
        struct stat now;
        if (m_calls.fstatat(m_dirfd, m_to, &now) == 0) {
            if (sameFile(now, reservation))
                m_calls.unlinkat(m_dirfd, m_to); // should this fail, an empty file remains
            else if (sameFile(now, m_source))
                status.tookEffect = m_calls.fstatat(m_dirfd, m_from, &now) != 0;
        }
        return status;
    }

    // The target exists. On a filesystem that folds case (FAT, ext4 with casefold, many FUSE)
    // a target that differs from the source only in case is the source itself: the same
    // file. The kernel treats a rename onto the same file as done without changing anything,
    // so the new spelling is reached through a temporary name.
    FsStatus existingTarget()
    {
        struct stat source, target;
        if (m_caseOnly && m_calls.fstatat(m_dirfd, m_from, &source) == 0 &&
            m_calls.fstatat(m_dirfd, m_to, &target) == 0 && sameFile(source, target))
            return renameThroughTemporaryName();
        return failure(m_dirfd, EEXIST);
    }

    FsStatus renameThroughTemporaryName()
    {
        static std::atomic<unsigned> counter{0};
        std::string temporary;
        FsStatus away;
        // A few names, in case one is taken; each step is itself a no-replace rename.
        for (int attempt = 0; attempt < 8; ++attempt) {
            temporary = caseChangeTemporaryPrefix(::getpid()) + std::to_string(counter++);
            away = step(m_from, temporary.c_str());
            if (away.sysErrno != EEXIST)
                break;
        }
        if (!away.ok() && !away.tookEffect)
            return away;

        // With the source out of the way, the target name is free unless another file (a
        // second link of the same file on a filesystem that does not fold case) holds it.
        FsStatus there = away.ok() ? step(temporary.c_str(), m_to) : away;
        if (there.ok() || there.tookEffect)
            return there;
        // Back to the old name; should that fail too, the file keeps the temporary name and
        // the user sees the failure: nothing is lost.
        step(temporary.c_str(), m_from);
        return there;
    }

    FsStatus step(const char* from, const char* to)
    {
        return NoReplaceRename(m_dirfd, from, to, m_refused, m_calls).run(false);
    }

    int m_dirfd;
    const char* m_from;
    const char* m_to;
    FileSystemRefusals& m_refused;
    RenameCalls& m_calls;
    bool m_caseOnly = true;
    struct stat m_source = {};
};

} // namespace

FsStatus renameNoReplaceAt(int dirfd, const std::string& from, const std::string& to,
                           FileSystemRefusals& refused, RenameCalls& calls)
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
    return NoReplaceRename(dirfd, from, to, refused, calls).run();
}

namespace {

EntryFacts factsOf(const struct stat& st)
{
    EntryFacts facts;
    facts.device = std::uint64_t(st.st_dev);
    facts.inode = std::uint64_t(st.st_ino);
    facts.size = std::uint64_t(st.st_size);
    facts.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    facts.links = std::uint64_t(st.st_nlink);
    facts.regular = S_ISREG(st.st_mode);
    return facts;
}

class PosixDirectoryHandle : public DirectoryHandle
{
public:
    PosixDirectoryHandle(int fd, DirectoryIdentity identity, RenameCalls& calls)
        : m_fd(fd), m_identity(identity), m_calls(calls)
    {
    }
    ~PosixDirectoryHandle() override { ::close(m_fd); }

    PosixDirectoryHandle(const PosixDirectoryHandle&) = delete;
    PosixDirectoryHandle& operator=(const PosixDirectoryHandle&) = delete;

    DirectoryIdentity identity() const override { return m_identity; }

    FsStatus renameNoReplace(const std::string& from, const std::string& to) override
    {
        return renameNoReplaceAt(m_fd, from, to, m_refused, m_calls);
    }

    FsStatus entryFacts(const std::string& name, EntryFacts& out) override
    {
        out = {};
        if (!isPlainFileName(name))
            return failure(m_fd, EINVAL);
        struct stat st;
        if (m_calls.fstatat(m_fd, name.c_str(), &st) != 0)
            return failure(m_fd, errno);
        out = factsOf(st);
        return FsStatus::success();
    }

    FsStatus listNames(std::vector<std::string>& out) override { return readNames(out, nullptr); }

    FsStatus listNamesAndInodes(std::vector<std::string>& names,
                                std::vector<std::uint64_t>& inodes) override
    {
        return readNames(names, &inodes);
    }

    FsStatus removeName(const std::string& name, const EntryFacts& expected) override
    {
        EntryFacts now;
        FsStatus status = entryFacts(name, now);
        if (!status.ok())
            return status;
        // Between this check and the unlink another process could swap the name; the window
        // is the same one the rename's own fallbacks accept, and what is removed is a name.
        if (!now.sameFile(expected))
            return failure(m_fd, EEXIST);
        if (m_calls.unlinkat(m_fd, name.c_str()) != 0)
            return failure(m_fd, errno);
        return FsStatus::success();
    }

private:
    FsStatus readNames(std::vector<std::string>& out, std::vector<std::uint64_t>* inodes)
    {
        out.clear();
        if (inodes)
            inodes->clear();
        // The handle itself cannot be read (it only names the directory): the listing opens
        // the directory again through it.
        const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return failure(m_fd, errno);
        DIR* d = ::fdopendir(fd);
        if (!d) {
            const int err = errno;
            ::close(fd);
            return failure(m_fd, err);
        }
        const int err = forEachEntry(d, [&](const dirent& entry) {
            out.emplace_back(entry.d_name);
            if (inodes)
                inodes->push_back(std::uint64_t(entry.d_ino));
        });
        ::closedir(d);
        if (err != 0) {
            out.clear();
            if (inodes)
                inodes->clear();
            return failure(m_fd, err);
        }
        return FsStatus::success();
    }

    int m_fd;
    DirectoryIdentity m_identity;
    RenameCalls& m_calls;
    FileSystemRefusals m_refused;
};

} // namespace

std::unique_ptr<DirectoryHandle> openRenameDirectory(const std::string& dir, FsStatus& status,
                                                     RenameCalls& calls)
{
    // O_PATH needs no read permission on the directory itself: a directory the user may
    // write but not list can still be renamed in, as a path-based rename would allow.
    int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        int err = errno;
        if (fd >= 0)
            ::close(fd);
        status = {err, fileErrorCodeForErrno(err, FsOperation::Rename, err == ENOENT)};
        return nullptr;
    }
    status = FsStatus::success();
    return std::make_unique<PosixDirectoryHandle>(
        fd, DirectoryIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}, calls);
}

} // namespace quillet::posix
