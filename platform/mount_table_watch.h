#pragma once

namespace quillet::posix {

// Tells when filesystems are mounted or unmounted anywhere in the process's mount namespace.
// The kernel marks an open /proc/self/mountinfo with an exceptional condition (POLLPRI and
// POLLERR) after every change of the table; the mark is taken away by the poll that sees it.
//
// The main window watches fd() for that condition with a socket notifier of the exception
// kind and reads the drives again when it fires; the notifier's poll has then taken the mark.
class MountTableWatch
{
public:
    MountTableWatch();
    ~MountTableWatch();

    MountTableWatch(const MountTableWatch&) = delete;
    MountTableWatch& operator=(const MountTableWatch&) = delete;

    // The descriptor to watch for an exceptional condition; -1 when the table cannot be
    // opened (no /proc), in which case nothing is ever reported.
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace quillet::posix
