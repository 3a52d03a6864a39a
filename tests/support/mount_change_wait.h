#pragma once

#include "platform/mount_table_watch.h"

#include <cerrno>
#include <chrono>
#include <poll.h>

namespace quillet::testing {

// What the window's socket notifier does, for a test without an event loop: waits up to
// `timeoutMs` (0 only looks) for the exceptional condition the kernel puts on the watch's
// descriptor when the mount table changes. True when it came; the poll that sees it takes it
// away, so one change is told once. A watch without a descriptor never tells a change.
inline bool waitForMountChange(const posix::MountTableWatch& watch, int timeoutMs)
{
    if (watch.fd() < 0)
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p{watch.fd(), POLLPRI, 0};
    for (;;) {
        // A signal ends a poll early; the next one waits only for what is left, rounded up so
        // that the wait is never shorter than asked.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int n = ::poll(&p, 1, left.count() > 0 ? int(left.count()) : 0);
        if (n >= 0)
            // mountinfo is always readable (POLLIN); only the exceptional condition is a change.
            return n > 0 && (p.revents & (POLLPRI | POLLERR)) != 0;
        if (errno != EINTR)
            return false;
    }
}

} // namespace quillet::testing
