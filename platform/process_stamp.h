#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

// Which process wrote a journal, precise enough that a process id taken again by another
// program after a crash or a reboot does not count as the writer still running.
struct ProcessStamp
{
    std::int64_t pid = 0;
    std::uint64_t startTicks = 0; // start time after boot, /proc/PID/stat field 22
    std::string bootId;           // /proc/sys/kernel/random/boot_id

    bool operator==(const ProcessStamp&) const = default;

    static ProcessStamp current();
};

// True when the process that wrote a journal no longer runs.
bool processIsGone(const ProcessStamp& stamp);

// True when `id` can be a boot id as the kernel spells it: lower-case hex digits and dashes.
// Anything else read from /proc or from a journal is taken as no boot id at all.
bool isBootId(std::string_view id);

} // namespace quillet
