#include "platform/journal_storage.h"

#include "platform/posix_entries.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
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
        return FsStatus::success();
    }

    FsStatus createSynced(const std::string& dir, const std::string& temporary,
                          const std::string& path, std::string_view bytes,
                          std::string& failedAt) override
    {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            failedAt = temporary;
            return failed(errno);
        }
        failedAt = path;
        if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return failed(err);
        }
        if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
            const int err = errno;
            ::unlink(temporary.c_str());
            return failed(err);
        }
        if (!syncDirectory(dir)) {
            const int err = errno;
            // Not known to be on disk: it must not be found later as if it were.
            ::unlink(path.c_str());
            failedAt = dir;
            return failed(err);
        }
        failedAt.clear();
        return FsStatus::success();
    }

    FsStatus append(const std::string& path, std::string_view bytes) override
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return failed(errno);
        const bool ok = writeAll(fd, bytes);
        const int err = errno;
        ::close(fd);
        return ok ? FsStatus::success() : failed(err);
    }

    FsStatus read(const std::string& path, std::string& out) override
    {
        out.clear();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return failed(errno);
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            out.append(buf, std::size_t(n));
        const int err = errno;
        ::close(fd);
        return n == 0 ? FsStatus::success() : failed(err);
    }

    FsStatus readTail(const std::string& path, std::size_t count, std::string& out) override
    {
        out.clear();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return failed(errno);
        struct stat st;
        ssize_t n = -1;
        if (::fstat(fd, &st) == 0) {
            out.resize(count);
            const off_t from = std::max<off_t>(0, st.st_size - off_t(count));
            n = ::pread(fd, out.data(), count, from);
        }
        const int err = errno;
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
        // would look older than `ns`. A clock set back meanwhile is not waited out, and a file
        // system that stamps with a clock of its own (a server's) is beyond this.
        for (int waited = 0; waited < 100; ++waited) {
            timespec coarse{};
            if (::clock_gettime(CLOCK_REALTIME_COARSE, &coarse) != 0 || nanoseconds(coarse) >= ns)
                return;
            const timespec step{0, 1000000};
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
