#include "rename/journal_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace quillet {

// The file, as bytes: a header of lines, then every planned pair with its names
// length-prefixed (a name may hold any byte but "/" and NUL, newlines too), then a line with
// a hash of all of it. Every record appended later is one line ending in its own hash. A
// journal is whole only up to its last whole record; anything less is damage.
//
//   quillet-journal 2
//   started <ns since the epoch>
//   reservations <ns since the epoch: a file the run made is stamped no earlier>
//   process <pid> <start ticks> <boot id>
//   directory <device> <inode> <length>
//   <directory bytes>
//   rows <count>
//   <length of old> <length of new> <inode of the file, 0 when not known>
//   <old bytes><new bytes>
//   ...
//   plan <hash>
//   end <done> <code> <errno> <stopped> <recovered> <hash>
//   putback-start <rows> <pid> <start ticks> <boot id> <coarse ns> <hash>
//   putback <rows left> <hash>
//
// The first version had no "reservations" line, no inodes and a bare "putback-start <hash>".

namespace {

constexpr std::string_view kMagic = "quillet-journal 2\n";
constexpr std::string_view kFirstMagic = "quillet-journal 1\n";
// The fewest bytes a row of the plan takes: "1 1\n", two names of one byte, "\n" (the first
// version; the second also has an inode).
constexpr std::size_t kSmallestRowBytes = 7;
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

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// What a row may name: one entry of the run's directory, nothing that leads out of it.
bool isPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string processText(const ProcessStamp& process)
{
    return std::to_string(process.pid) + " " + std::to_string(process.startTicks) + " " +
           (process.bootId.empty() ? std::string("-") : process.bootId);
}

// Reads a journal file front to back; every step fails on what is not exactly there.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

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
    std::size_t left() const { return m_bytes.size() - m_pos; }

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

// A process stamp from three fields of a line, from `at` on.
bool processFields(const std::vector<std::string_view>& f, std::size_t at, ProcessStamp& out)
{
    if (!number(f[at], out.pid) || !number(f[at + 1], out.startTicks) ||
        (f[at + 2] != "-" && !isBootId(f[at + 2])))
        return false;
    out.bootId = f[at + 2] == "-" ? std::string() : std::string(f[at + 2]);
    return true;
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

// "run-<start, zero-filled>-<pid>", the name of a journal without its suffix.
std::string journalStem(std::int64_t startedNs, std::int64_t pid)
{
    // Zero-filled start times make the names sort in the order the runs started.
    char name[96];
    std::snprintf(name, sizeof name, "%s%020lld-%lld", std::string(kPrefix).c_str(),
                  static_cast<long long>(startedNs), static_cast<long long>(pid));
    return name;
}

} // namespace

std::size_t JournalEntry::doneRows() const
{
    if (putBackTo)
        return *putBackTo;
    return end ? end->done : 0;
}

std::string journalPlanBytes(std::int64_t startedNs, std::int64_t reservationsFromNs,
                             const ProcessStamp& process, const std::string& directory,
                             DirectoryIdentity identity, const std::vector<PlannedRename>& plan)
{
    std::string text(kMagic);
    text += "started " + std::to_string(startedNs) + "\n";
    text += "reservations " + std::to_string(reservationsFromNs) + "\n";
    text += "process " + processText(process) + "\n";
    text += "directory " + std::to_string(identity.device) + " " + std::to_string(identity.inode) +
            " " + std::to_string(directory.size()) + "\n" + directory + "\n";
    text += "rows " + std::to_string(plan.size()) + "\n";
    std::size_t size = text.size();
    for (const PlannedRename& row : plan)
        size += row.from.size() + row.to.size() + 45;
    text.reserve(size + 32);
    char lengths[72];
    for (const PlannedRename& row : plan) {
        // to_chars, not snprintf: this line is written for every row of every run.
        char* end = std::to_chars(lengths, lengths + 20, row.from.size()).ptr;
        *end++ = ' ';
        end = std::to_chars(end, end + 20, row.to.size()).ptr;
        *end++ = ' ';
        end = std::to_chars(end, end + 20, row.inode).ptr;
        *end++ = '\n';
        text.append(lengths, end);
        text += row.from;
        text += row.to;
        text += '\n';
    }
    text += "plan " + hex(fnv1a(text)) + "\n";
    return text;
}

std::string journalEndRecord(const JournalEnd& end)
{
    return record("end " + std::to_string(end.done) + " " +
                  std::to_string(end.code < 0 ? 0 : end.code) + " " +
                  std::to_string(end.sysErrno < 0 ? 0 : end.sysErrno) + " " +
                  (end.stopped ? "1" : "0") + " " + (end.recovered ? "1" : "0"));
}

std::string journalPutBackStartRecord(const JournalPutBack& putBack)
{
    return record("putback-start " + std::to_string(putBack.rows) + " " +
                  processText(putBack.process) + " " +
                  std::to_string(putBack.reservationsFromNs));
}

std::string journalPutBackRecord(std::size_t rowsLeft)
{
    return record("putback " + std::to_string(rowsLeft));
}

std::optional<JournalEntry> parseJournal(std::string_view bytes, std::string& reason)
{
    Reader in(bytes);
    JournalEntry entry;
    std::string_view line;
    std::vector<std::string_view> f;
    const bool first = in.literal(kFirstMagic);
    if (!first && !in.literal(kMagic))
        return damage(reason, "not a journal of this program, or of another version");
    if (!in.line(line) || !fields(line, 2, f) || f[0] != "started" ||
        !number(f[1], entry.startedNs))
        return damage(reason, "no start time");
    // The first version compared file times with the start itself.
    entry.reservationsFromNs = entry.startedNs;
    if (!first && (!in.line(line) || !fields(line, 2, f) || f[0] != "reservations" ||
                   !number(f[1], entry.reservationsFromNs)))
        return damage(reason, "no time of the reservations");
    if (!in.line(line) || !fields(line, 4, f) || f[0] != "process" ||
        !processFields(f, 1, entry.process))
        return damage(reason, "no process");
    std::size_t length = 0;
    std::string_view name;
    if (!in.line(line) || !fields(line, 4, f) || f[0] != "directory" ||
        !number(f[1], entry.identity.device) || !number(f[2], entry.identity.inode) ||
        !number(f[3], length) || !in.bytes(length, name) || !in.literal("\n") || name.empty() ||
        name.front() != '/' || name.find('\0') != std::string_view::npos)
        return damage(reason, "no directory");
    entry.directory = std::string(name);
    std::size_t rows = 0;
    // A count the bytes left cannot hold is damage before anything is reserved for it.
    if (!in.line(line) || !fields(line, 2, f) || f[0] != "rows" || !number(f[1], rows) ||
        rows > in.left() / kSmallestRowBytes)
        return damage(reason, "no row count");
    entry.plan.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        std::size_t fromLength = 0, toLength = 0;
        std::uint64_t inode = 0;
        std::string_view from, to;
        if (!in.line(line) || !fields(line, first ? 2 : 3, f) || !number(f[0], fromLength) ||
            !number(f[1], toLength) || (!first && !number(f[2], inode)) ||
            !in.bytes(fromLength, from) || !in.bytes(toLength, to) || !in.literal("\n"))
            return damage(reason, "row " + std::to_string(row + 1) + " is cut short");
        if (!isPlainName(from) || !isPlainName(to))
            return damage(reason, "row " + std::to_string(row + 1) + " names no file of its directory");
        entry.plan.push_back({std::string(from), std::string(to), inode});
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
        if (startsWith(*text, "end ")) {
            JournalEnd end;
            std::int64_t code = 0;
            if (!fields(*text, 6, f) || !number(f[1], end.done) || !number(f[2], code) ||
                !number(f[3], end.sysErrno) || !flag(f[4], end.stopped) ||
                !flag(f[5], end.recovered) || end.done > entry.plan.size() || code > 9999 ||
                entry.end)
                return damage(reason, "a damaged end record");
            end.code = std::int32_t(code);
            entry.end = end;
        } else if (*text == "putback-start" && first) {
            if (!entry.end)
                return damage(reason, "a put back of a run that has not ended");
            JournalPutBack putBack;
            putBack.rows = entry.doneRows();
            putBack.described = false;
            entry.putBackInterrupted = putBack;
        } else if (startsWith(*text, "putback-start ") && !first) {
            JournalPutBack putBack;
            if (!fields(*text, 6, f) || !number(f[1], putBack.rows) ||
                !processFields(f, 2, putBack.process) ||
                !number(f[5], putBack.reservationsFromNs))
                return damage(reason, "a damaged put-back record");
            if (!entry.end || putBack.rows > entry.doneRows())
                return damage(reason, "a put back of rows that were not renamed");
            entry.putBackInterrupted = putBack;
        } else if (startsWith(*text, "putback ")) {
            std::size_t left = 0;
            if (!fields(*text, 2, f) || !number(f[1], left) || !entry.end ||
                left > entry.doneRows())
                return damage(reason, "a damaged put-back record");
            entry.putBackTo = left;
            entry.putBackInterrupted.reset();
        } else {
            return damage(reason, "an unknown record");
        }
    }
    return entry;
}

bool journalTailIsFinished(std::string_view tail)
{
    if (tail.empty() || tail.back() != '\n')
        return false;
    tail.remove_suffix(1);
    const std::size_t nl = tail.rfind('\n');
    if (nl == std::string_view::npos)
        return false;
    const auto text = checkedRecord(tail.substr(nl + 1));
    return text && (startsWith(*text, "end ") || startsWith(*text, "putback "));
}

std::string journalFileName(std::int64_t startedNs, std::int64_t pid)
{
    return journalStem(startedNs, pid) + std::string(kSuffix);
}

std::string journalTemporaryName(std::int64_t startedNs, std::int64_t pid)
{
    return journalStem(startedNs, pid) + std::string(kTemporarySuffix);
}

bool isJournalFileName(std::string_view name)
{
    return startsWith(name, kPrefix) && endsWith(name, kSuffix);
}

bool isDamagedJournalFileName(std::string_view name)
{
    return startsWith(name, kPrefix) && endsWith(name, kDamagedSuffix);
}

bool isTemporaryJournalFileName(std::string_view name)
{
    return endsWith(name, kTemporarySuffix);
}

std::optional<std::int64_t> temporaryJournalWriter(std::string_view name)
{
    const std::size_t dash = name.rfind('-');
    std::int64_t pid = 0;
    if (!isTemporaryJournalFileName(name) || dash == std::string_view::npos ||
        dash + 1 + kTemporarySuffix.size() > name.size() ||
        !number(name.substr(dash + 1, name.size() - dash - 1 - kTemporarySuffix.size()), pid))
        return std::nullopt;
    return pid;
}

std::optional<std::string> damagedJournalPath(const std::string& path)
{
    if (!endsWith(path, kSuffix))
        return std::nullopt;
    return path + ".damaged";
}

} // namespace quillet
