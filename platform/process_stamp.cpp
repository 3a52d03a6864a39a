#include "platform/process_stamp.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace quillet {

namespace {

// The first line of a small file of /proc, or nothing when it cannot be read.
std::optional<std::string> readProcFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, std::size_t(n));
    ::close(fd);
    if (n != 0)
        return std::nullopt;
    return out;
}

std::string readBootId()
{
    std::string text = readProcFile("/proc/sys/kernel/random/boot_id").value_or(std::string());
    const std::size_t nl = text.find('\n');
    if (nl != std::string::npos)
        text.resize(nl);
    return text;
}

// Field 22 of /proc/PID/stat, after the command name in parentheses (which may hold blanks
// and parentheses itself, so the last ")" ends it); nothing when the process is not there.
std::optional<std::uint64_t> processStartTicks(std::int64_t pid)
{
    const std::optional<std::string> stat = readProcFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return std::nullopt;
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::size_t pos = close + 2;
    // Fields 3 to 21 come before it.
    for (int field = 3; field < 22 && pos < stat->size(); ++field)
        pos = stat->find(' ', pos) + 1;
    const std::size_t end = stat->find(' ', pos);
    if (pos == 0 || end == std::string::npos)
        return std::nullopt;
    const std::string_view text = std::string_view(*stat).substr(pos, end - pos);
    // Digits only, as the kernel writes them: a sign or a blank is not a start time.
    std::uint64_t ticks = 0;
    if (text.empty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), ticks);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
        return std::nullopt;
    return ticks;
}

} // namespace

bool isBootId(std::string_view id)
{
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
    });
}

ProcessStamp ProcessStamp::current()
{
    ProcessStamp stamp;
    stamp.pid = ::getpid();
    stamp.startTicks = processStartTicks(stamp.pid).value_or(0);
    stamp.bootId = readBootId();
    if (!isBootId(stamp.bootId))
        stamp.bootId.clear();
    return stamp;
}

bool processIsGone(const ProcessStamp& stamp)
{
    if (stamp.pid <= 0)
        return true;
    const std::string boot = readBootId();
    // A journal of an earlier boot: whatever has that process id now is another program.
    if (!stamp.bootId.empty() && isBootId(boot) && boot != stamp.bootId)
        return true;
    const std::optional<std::uint64_t> ticks = processStartTicks(stamp.pid);
    return !ticks || (stamp.startTicks != 0 && *ticks != stamp.startTicks);
}

} // namespace quillet
