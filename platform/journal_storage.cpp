#include "platform/journal_storage.h"

#include "platform/posix_entries.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace quillet {

namespace {

FsStatus failed(int err)
{
    return {err, kNoFileErrorCode};
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

bool syncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

std::int64_t nanoseconds(const timespec& t)
{
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Opens a journal file: only a regular file of the user's own, never through a link, and never
// waiting in open() for a writer of a FIFO put where a journal should be.
int openJournalFile(const std::string& path, int flags, int& err)
{
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    struct stat st;
    err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (st.st_uid != ::geteuid())
        err = EPERM;
    if (err != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

FsStatus readWhole(int fd, std::string& out)
{
    out.clear();
    char buf[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(errno);
        if (n == 0)
            return FsStatus::success();
        out.append(buf, std::size_t(n));
        at += n;
    }
}

class PosixJournalLock : public JournalLock
{
public:
    explicit PosixJournalLock(int fd) : m_fd(fd) {}
    ~PosixJournalLock() override { ::close(m_fd); }
    PosixJournalLock(const PosixJournalLock&) = delete;
    PosixJournalLock& operator=(const PosixJournalLock&) = delete;

    FsStatus read(std::string& out) override { return readWhole(m_fd, out); }

private:
    int m_fd;
};

class PosixJournalStorage : public JournalStorage
{
public:
    FsStatus makePrivateDirectory(const std::string& dir, std::string& failedAt) override
    {
        // 0700: the XDG base directory rules ask it of the state directory, and the journals
        // hold file names.
        for (std::size_t slash = 1; slash != std::string::npos;) {
            slash = dir.find('/', slash + 1);
            const std::string part = dir.substr(0, slash);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                failedAt = part;
                return failed(errno);
            }
        }
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0) {
            failedAt = dir;
            return failed(errno);
        }
        if (!S_ISDIR(st.st_mode)) {
            failedAt = dir;
            return failed(ENOTDIR);
        }
        if (!checkPrivate(dir).empty()) {
            failedAt = dir;
            return failed(EPERM);
        }
        return FsStatus::success();
    }

    std::string checkPrivate(const std::string& dir) override
    {
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0)
            return {};
        if (st.st_uid != ::geteuid())
            return "belongs to another user";
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return "can be written by other users";
        return {};
    }

    FsStatus createSynced(const std::string& dir, const std::string& temporary,
                          const std::string& path, std::string_view bytes,
                          std::string& failedAt, std::unique_ptr<JournalLock>& lock) override
    {
        const int fd = ::open(temporary.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            failedAt = temporary;
            return failed(errno);
        }
        // Locked before it has its name: no other process ever finds it unlocked while this
        // one lives.
        failedAt = temporary;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return failed(err);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            failedAt = path;
            return failed(err);
        }
        if (!syncDirectory(dir)) {
            const int err = errno;
            // Not known to be on disk: it must not be found later as if it were.
            ::unlink(path.c_str());
            ::close(fd);
            failedAt = dir;
            return failed(err);
        }
        failedAt.clear();
        lock = std::make_unique<PosixJournalLock>(fd);
        return FsStatus::success();
    }

    std::unique_ptr<JournalLock> lock(const std::string& path, FsStatus& status) override
    {
        int err = 0;
        const int fd = openJournalFile(path, O_RDONLY, err);
        if (fd < 0) {
            status = failed(err);
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            status = failed(errno);
            ::close(fd);
            return nullptr;
        }
        status = FsStatus::success();
        return std::make_unique<PosixJournalLock>(fd);
    }

    FsStatus append(const std::string& path, std::string_view bytes) override
    {
        int err = 0;
        const int fd = openJournalFile(path, O_WRONLY | O_APPEND, err);
        if (fd < 0)
            return failed(err);
        const bool ok = writeAll(fd, bytes);
        err = errno;
        ::close(fd);
        return ok ? FsStatus::success() : failed(err);
    }

    FsStatus read(const std::string& path, std::string& out) override
    {
        out.clear();
        int err = 0;
        const int fd = openJournalFile(path, O_RDONLY, err);
        if (fd < 0)
            return failed(err);
        const FsStatus status = readWhole(fd, out);
        ::close(fd);
        return status;
    }

    FsStatus readTail(const std::string& path, std::size_t count, std::string& out) override
    {
        out.clear();
        int err = 0;
        const int fd = openJournalFile(path, O_RDONLY, err);
        if (fd < 0)
            return failed(err);
        struct stat st;
        ssize_t n = -1;
        if (::fstat(fd, &st) == 0) {
            out.resize(count);
            const off_t from = std::max<off_t>(0, st.st_size - off_t(count));
            n = ::pread(fd, out.data(), count, from);
        }
        err = errno;
        ::close(fd);
        if (n < 0) {
            out.clear();
            return failed(err);
        }
        out.resize(std::size_t(n));
        return FsStatus::success();
    }

    std::vector<std::string> names(const std::string& dir) override
    {
        std::vector<std::string> names;
        DIR* d = ::opendir(dir.c_str());
        if (!d)
            return names;
        // What could be read is kept: a journal missed in a listing cut short is read at the
        // next start.
        posix::forEachEntry(d, [&](const dirent& entry) { names.emplace_back(entry.d_name); });
        ::closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }

    FsStatus rename(const std::string& from, const std::string& to) override
    {
        return ::rename(from.c_str(), to.c_str()) == 0 ? FsStatus::success() : failed(errno);
    }

    FsStatus remove(const std::string& path) override
    {
        return ::unlink(path.c_str()) == 0 ? FsStatus::success() : failed(errno);
    }

    std::int64_t now() override
    {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        return nanoseconds(t);
    }

    void waitForFileTimes(std::int64_t ns) override
    {
        // Local file systems stamp a file with the kernel's coarse clock, which lags the clock
        // `now` reads by up to a tick (4 ms at 250 Hz): a file made within that tick of `ns`
        // would look older than `ns`. Once the coarse clock has passed `ns`, every file made
        // is stamped at `ns` or later, and every file made before `ns` was read is stamped
        // before it, whichever clock stamped it (a kernel with fine-grained file times hands
        // out finer ones, never below the coarse clock): the comparison with `ns` cannot be
        // turned by a tick either way. A clock set back meanwhile is not waited out for
        // long, and a file system that stamps with a clock of its own (a server's) is beyond
        // this; either way a reservation then looks older and is left, never a user's file
        // removed.
        for (int waited = 0; waited < 200; ++waited) {
            timespec coarse{};
            if (::clock_gettime(CLOCK_REALTIME_COARSE, &coarse) != 0 || nanoseconds(coarse) >= ns)
                return;
            const timespec step{0, 500000};
            ::nanosleep(&step, nullptr);
        }
    }

    bool processIsGone(const ProcessStamp& stamp) override { return quillet::processIsGone(stamp); }
};

} // namespace

JournalStorage& posixJournalStorage()
{
    static PosixJournalStorage storage;
    return storage;
}

std::string userStateDirectory(const std::function<const char*(const char*)>& env)
{
    const char* state = env("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return state;
    std::string home;
    if (const char* h = env("HOME"); h && h[0] == '/')
        home = h;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    if (home.empty() || home.front() != '/')
        home.assign(1, '/'); // not = "/": GCC 12 at -O3 warns falsely of an overlap
    if (home.size() > 1 && home.back() == '/')
        home.pop_back();
    // Appended rather than joined with +, which GCC 12 at -O3 takes for an overlapping copy.
    if (home == "/")
        home.clear();
    return home.append("/.local/state");
}

} // namespace quillet
