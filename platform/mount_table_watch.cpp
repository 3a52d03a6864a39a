/*
 * Keeps the kernel's mount table open for the object's lifetime, so its descriptor can be polled.
 */
#include "platform/mount_table_watch.h"

#include <fcntl.h>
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

} // namespace quillet::posix
