#include "platform/mount_table_watch.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace quillet::posix {

MountTableWatch::MountTableWatch()
    : m_fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC | O_NONBLOCK))
{
}

MountTableWatch::~MountTableWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool MountTableWatch::changed(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLPRI, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    // mountinfo is always readable (POLLIN); only the exceptional condition means a change.
    return n > 0 && (p.revents & (POLLPRI | POLLERR)) != 0;
}

} // namespace quillet::posix
