#include "rename/journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace quillet {

// The file, as bytes: a header of lines, then every planned pair with its names
// length-prefixed (a name may hold any byte but "/" and NUL, newlines too), then a line with
// a hash of all of it. Every record appended later is one line ending in its own hash. A
// journal is whole only up to its last whole record; anything less is damage.
//
//   quillet-journal 1
//   started <ns since the epoch>
//   process <pid> <start ticks> <boot id>
//   directory <device> <inode> <length>
//   <directory bytes>
//   rows <count>
//   <length of old> <length of new>
//   <old bytes><new bytes>
//   ...
//   plan <hash>
//   end <done> <code> <errno> <stopped> <recovered> <hash>
//   putback-start <hash>
//   putback <rows left> <hash>

namespace {

constexpr std::string_view kMagic = "quillet-journal 1\n";
constexpr std::string_view kSuffix = ".journal";
constexpr std::string_view kDamagedSuffix = ".journal.damaged";
constexpr std::string_view kTemporarySuffix = ".journal.tmp";
constexpr std::string_view kPrefix = "run-";

std::uint64_t fnv1a(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hex(std::uint64_t value)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
    return buf;
}

// A record line: its text, a blank and the hash of the text.
std::string record(const std::string& text)
{
    return text + " " + hex(fnv1a(text)) + "\n";
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool isJournalName(std::string_view name)
{
    return name.substr(0, kPrefix.size()) == kPrefix && endsWith(name, kSuffix);
}

// Reads a journal file front to back; every step fails on what is not exactly there.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t position() const { return m_pos; }
    bool atEnd() const { return m_pos == m_bytes.size(); }

    bool literal(std::string_view text)
    {
        if (m_bytes.substr(m_pos, text.size()) != text)
            return false;
        m_pos += text.size();
        return true;
    }

    // A whole line without its "\n"; fails when the "\n" is missing.
    bool line(std::string_view& out)
    {
        const std::size_t nl = m_bytes.find('\n', m_pos);
        if (nl == std::string_view::npos)
            return false;
        out = m_bytes.substr(m_pos, nl - m_pos);
        m_pos = nl + 1;
        return true;
    }

    bool bytes(std::size_t count, std::string_view& out)
    {
        if (count > m_bytes.size() - m_pos)
            return false;
        out = m_bytes.substr(m_pos, count);
        m_pos += count;
        return true;
    }

    std::string_view consumed() const { return m_bytes.substr(0, m_pos); }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Splits a line at blanks into exactly `n` fields.
bool fields(std::string_view line, std::size_t n, std::vector<std::string_view>& out)
{
    out.clear();
    std::size_t start = 0;
    while (out.size() + 1 < n) {
        const std::size_t blank = line.find(' ', start);
        if (blank == std::string_view::npos)
            return false;
        out.push_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    out.push_back(line.substr(start));
    return out.back().find(' ') == std::string_view::npos;
}

template <typename T> bool number(std::string_view text, T& out)
{
    // Digits only: no sign, no blank, no leading "+", nothing that would wrap.
    if (text.empty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool flag(std::string_view text, bool& out)
{
    if (text != "0" && text != "1")
        return false;
    out = text == "1";
    return true;
}

// The text of a record line whose hash is right, or nothing.
std::optional<std::string_view> checkedRecord(std::string_view line)
{
    const std::size_t blank = line.rfind(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    const std::string_view text = line.substr(0, blank);
    if (line.substr(blank + 1) != hex(fnv1a(text)))
        return std::nullopt;
    return text;
}

std::optional<JournalEntry> damage(std::string& reason, std::string why)
{
    reason = std::move(why);
    return std::nullopt;
}

std::string readWholeFile(const std::string& path, bool& ok)
{
    ok = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    std::string out;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, std::size_t(n));
    ok = n == 0;
    ::close(fd);
    return out;
}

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

// Makes `dir` and any missing parent, each private to the user (the XDG base directory
// rules ask 0700 of the state directory; the journals hold file names).
bool makeDirectories(const std::string& dir, std::string& failedAt)
{
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = dir.find('/', slash + 1);
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            failedAt = part;
            return false;
        }
    }
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) {
        failedAt = dir;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        failedAt = dir;
        return false;
    }
    return true;
}

std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d))
        names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::string readLineOf(const char* path)
{
    bool ok;
    std::string text = readWholeFile(path, ok);
    const std::size_t nl = text.find('\n');
    if (nl != std::string::npos)
        text.resize(nl);
    return text;
}

// Field 22 of /proc/PID/stat, after the command name in parentheses (which may hold blanks
// and parentheses itself, so the last ")" ends it); nothing when the process is not there.
std::optional<std::uint64_t> processStartTicks(std::int64_t pid)
{
    bool ok;
    const std::string stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat", ok);
    const std::size_t close = stat.rfind(')');
    if (!ok || close == std::string::npos)
        return std::nullopt;
    std::size_t pos = close + 2;
    // Fields 3 to 21 come before it.
    for (int field = 3; field < 22 && pos < stat.size(); ++field)
        pos = stat.find(' ', pos) + 1;
    std::uint64_t ticks = 0;
    const std::size_t end = stat.find(' ', pos);
    if (pos == 0 || end == std::string::npos ||
        !number(std::string_view(stat).substr(pos, end - pos), ticks))
        return std::nullopt;
    return ticks;
}

bool validBootId(std::string_view id)
{
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
    });
}

// True when the last line of the file at `path` is a whole end or put-back record: the run
// is over and nothing is waiting to be recovered from it. Only the tail is read, so that
// removing an old journal of a large run costs no more than a small one.
bool isFinished(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char buf[256];
    struct stat st;
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0) {
        const off_t from = std::max<off_t>(0, st.st_size - off_t(sizeof buf));
        n = ::pread(fd, buf, sizeof buf, from);
    }
    ::close(fd);
    if (n <= 0)
        return false;
    std::string_view tail(buf, std::size_t(n));
    if (tail.back() != '\n')
        return false;
    tail.remove_suffix(1);
    const std::size_t nl = tail.rfind('\n');
    if (nl == std::string_view::npos)
        return false;
    const auto text = checkedRecord(tail.substr(nl + 1));
    return text && (text->substr(0, 4) == "end " || text->substr(0, 8) == "putback ");
}

} // namespace

std::size_t JournalEntry::doneRows() const
{
    if (putBackTo)
        return *putBackTo;
    return end ? end->done : 0;
}

ProcessStamp ProcessStamp::current()
{
    ProcessStamp stamp;
    stamp.pid = ::getpid();
    stamp.startTicks = processStartTicks(stamp.pid).value_or(0);
    stamp.bootId = readLineOf("/proc/sys/kernel/random/boot_id");
    if (!validBootId(stamp.bootId))
        stamp.bootId.clear();
    return stamp;
}

bool processIsGone(const ProcessStamp& stamp)
{
    if (stamp.pid <= 0)
        return true;
    const std::string boot = readLineOf("/proc/sys/kernel/random/boot_id");
    // A journal of an earlier boot: whatever has that process id now is another program.
    if (!stamp.bootId.empty() && validBootId(boot) && boot != stamp.bootId)
        return true;
    const std::optional<std::uint64_t> ticks = processStartTicks(stamp.pid);
    return !ticks || (stamp.startTicks != 0 && *ticks != stamp.startTicks);
}

std::optional<JournalEntry> parseJournal(std::string_view bytes, std::string& reason)
{
    Reader in(bytes);
    JournalEntry entry;
    std::string_view line;
    std::vector<std::string_view> f;
    if (!in.literal(kMagic))
        return damage(reason, "not a journal of this program, or of another version");
    if (!in.line(line) || !fields(line, 2, f) || f[0] != "started" ||
        !number(f[1], entry.startedNs))
        return damage(reason, "no start time");
    if (!in.line(line) || !fields(line, 4, f) || f[0] != "process" ||
        !number(f[1], entry.process.pid) || !number(f[2], entry.process.startTicks) ||
        (f[3] != "-" && !validBootId(f[3])))
        return damage(reason, "no process");
    entry.process.bootId = f[3] == "-" ? std::string() : std::string(f[3]);
    std::size_t length = 0;
    std::string_view name;
    if (!in.line(line) || !fields(line, 4, f) || f[0] != "directory" ||
        !number(f[1], entry.identity.device) || !number(f[2], entry.identity.inode) ||
        !number(f[3], length) || !in.bytes(length, name) || !in.literal("\n") || name.empty() ||
        name.front() != '/' || name.find('\0') != std::string_view::npos)
        return damage(reason, "no directory");
    entry.directory = std::string(name);
    std::size_t rows = 0;
    if (!in.line(line) || !fields(line, 2, f) || f[0] != "rows" || !number(f[1], rows) ||
        rows > bytes.size())
        return damage(reason, "no row count");
    entry.plan.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        std::size_t fromLength = 0, toLength = 0;
        std::string_view from, to;
        if (!in.line(line) || !fields(line, 2, f) || !number(f[0], fromLength) ||
            !number(f[1], toLength) || !in.bytes(fromLength, from) || !in.bytes(toLength, to) ||
            !in.literal("\n"))
            return damage(reason, "row " + std::to_string(row + 1) + " is cut short");
        entry.plan.push_back({std::string(from), std::string(to)});
    }
    const std::string_view planned = in.consumed();
    if (!in.line(line) || line != "plan " + hex(fnv1a(planned)))
        return damage(reason, "the plan does not match its check sum");

    while (!in.atEnd()) {
        if (!in.line(line))
            return damage(reason, "the last record is cut short");
        const auto text = checkedRecord(line);
        if (!text)
            return damage(reason, "a record does not match its check sum");
        if (text->substr(0, 4) == "end ") {
            JournalEnd end;
            std::int64_t code = 0;
            if (!fields(*text, 6, f) || !number(f[1], end.done) || !number(f[2], code) ||
                !number(f[3], end.sysErrno) || !flag(f[4], end.stopped) ||
                !flag(f[5], end.recovered) || end.done > entry.plan.size() || code > 9999 ||
                entry.end)
                return damage(reason, "a damaged end record");
            end.code = std::int32_t(code);
            entry.end = end;
        } else if (*text == "putback-start") {
            if (!entry.end)
                return damage(reason, "a put back of a run that has not ended");
            entry.putBackInterrupted = true;
        } else if (text->substr(0, 8) == "putback ") {
            std::size_t left = 0;
            if (!fields(*text, 2, f) || !number(f[1], left) || !entry.end ||
                left > entry.doneRows())
                return damage(reason, "a damaged put-back record");
            entry.putBackTo = left;
            entry.putBackInterrupted = false;
        } else {
            return damage(reason, "an unknown record");
        }
    }
    return entry;
}

std::string journalDirectory(const std::function<const char*(const char*)>& env)
{
    const char* state = env("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/quillet";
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
    return home.append("/.local/state/quillet");
}

Journal::Journal(std::string directory, ProcessStamp self)
    : m_directory(std::move(directory)), m_self(std::move(self))
{
}

FsStatus Journal::begin(const std::string& dir, DirectoryIdentity identity,
                        const std::vector<PlannedRename>& plan, std::string& path)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t startedNs = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;

    std::string text(kMagic);
    text += "started " + std::to_string(startedNs) + "\n";
    text += "process " + std::to_string(m_self.pid) + " " + std::to_string(m_self.startTicks) +
            " " + (m_self.bootId.empty() ? std::string("-") : m_self.bootId) + "\n";
    text += "directory " + std::to_string(identity.device) + " " + std::to_string(identity.inode) +
            " " + std::to_string(dir.size()) + "\n" + dir + "\n";
    text += "rows " + std::to_string(plan.size()) + "\n";
    std::size_t size = text.size();
    for (const PlannedRename& row : plan)
        size += row.from.size() + row.to.size() + 24;
    text.reserve(size + 32);
    char lengths[48];
    for (const PlannedRename& row : plan) {
        // to_chars, not snprintf: this line is written for every row of every run.
        char* end = std::to_chars(lengths, lengths + 20, row.from.size()).ptr;
        *end++ = ' ';
        end = std::to_chars(end, end + 20, row.to.size()).ptr;
        *end++ = '\n';
        text.append(lengths, end);
        text += row.from;
        text += row.to;
        text += '\n';
    }
    text += "plan " + hex(fnv1a(text)) + "\n";

    std::string failedAt;
    if (!makeDirectories(m_directory, failedAt)) {
        path = failedAt;
        return failed(errno);
    }
    // Zero-filled start times make the names sort in the order the runs started.
    char name[96];
    std::snprintf(name, sizeof name, "%s%020lld-%lld", std::string(kPrefix).c_str(),
                  static_cast<long long>(startedNs), static_cast<long long>(m_self.pid));
    path = m_directory + "/" + name + std::string(kSuffix);
    // Written under a temporary name and then renamed, so that a run killed while its journal
    // is being written leaves no half journal to report at the next start: a journal is
    // there whole, or not at all, and nothing was renamed before it was.
    const std::string temporary = m_directory + "/" + name + std::string(kTemporarySuffix);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        path = temporary;
        return failed(errno);
    }
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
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
    if (!syncDirectory(m_directory)) {
        const int err = errno;
        // Not known to be on disk: the run must not start, and the journal must not be
        // offered later for a run that never was.
        ::unlink(path.c_str());
        path = m_directory;
        return failed(err);
    }
    prune();
    return FsStatus::success();
}

FsStatus Journal::append(const std::string& path, const std::string& line)
{
    // Not synced: a record lost with the power leaves a journal without it, which the next
    // start reads off the disk again (a run without its end is checked against the
    // directory). Only the plan has to be on disk before anything is renamed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return failed(errno);
    // One write of one line: a record is whole or cut short, and a cut one shows as damage.
    const bool ok = writeAll(fd, line);
    const int err = errno;
    ::close(fd);
    return ok ? FsStatus::success() : failed(err);
}

FsStatus Journal::recordEnd(const std::string& path, const JournalEnd& end)
{
    return append(path, record("end " + std::to_string(end.done) + " " +
                               std::to_string(end.code < 0 ? 0 : end.code) + " " +
                               std::to_string(end.sysErrno < 0 ? 0 : end.sysErrno) + " " +
                               (end.stopped ? "1" : "0") + " " + (end.recovered ? "1" : "0")));
}

FsStatus Journal::recordPutBackStart(const std::string& path)
{
    return append(path, record("putback-start"));
}

FsStatus Journal::recordPutBack(const std::string& path, std::size_t rowsLeft)
{
    return append(path, record("putback " + std::to_string(rowsLeft)));
}

Journal::Contents Journal::read() const
{
    Contents contents;
    for (const std::string& name : namesIn(m_directory)) {
        const std::string path = m_directory + "/" + name;
        if (endsWith(name, kTemporarySuffix)) {
            // A journal being written by a run that died before it was whole.
            const std::size_t dash = name.rfind('-');
            std::int64_t pid = 0;
            if (dash != std::string::npos &&
                number(std::string_view(name).substr(dash + 1, name.size() - dash - 1 -
                                                                   kTemporarySuffix.size()),
                       pid) &&
                processIsGone({pid, 0, {}}))
                ::unlink(path.c_str());
            continue;
        }
        if (!isJournalName(name))
            continue;
        bool ok;
        const std::string bytes = readWholeFile(path, ok);
        std::string reason;
        std::optional<JournalEntry> entry;
        if (!ok)
            reason = "it cannot be read";
        else
            entry = parseJournal(bytes, reason);
        if (!entry) {
            contents.damaged.push_back({path, reason});
            continue;
        }
        entry->path = path;
        contents.entries.push_back(std::move(*entry));
    }
    return contents;
}

void Journal::setAside(const std::string& path) const
{
    if (endsWith(path, kSuffix))
        ::rename(path.c_str(), (path + ".damaged").c_str());
}

void Journal::prune() const
{
    std::vector<std::string> names;
    for (std::string& name : namesIn(m_directory))
        if (isJournalName(name) ||
            (name.substr(0, kPrefix.size()) == kPrefix && endsWith(name, kDamagedSuffix)))
            names.push_back(std::move(name));
    // The names sort by start time, damaged ones beside their own journal's place.
    std::sort(names.begin(), names.end());
    if (names.size() <= kKept)
        return;
    for (std::size_t i = 0; i + kKept < names.size(); ++i) {
        const std::string path = m_directory + "/" + names[i];
        // A journal whose run has no end may still be needed to recover it, however old.
        if (endsWith(names[i], kDamagedSuffix) || isFinished(path))
            ::unlink(path.c_str());
    }
}

} // namespace quillet
