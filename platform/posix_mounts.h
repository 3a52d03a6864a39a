#pragma once

#include "platform/file_system.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet::posix {

// Undoes the octal escapes (\040 for a blank, \011, \012, \134) the kernel writes into the
// path fields of /proc/self/mountinfo.
std::string decodeMountField(std::string_view field);

// Every mount of a /proc/self/mountinfo text, in the kernel's order (later mounts on the same
// point lie on top). Lines that do not parse are skipped.
std::vector<Mount> parseMountInfo(std::string_view text);

// True for a mount that never holds the user's files: kernel interfaces (proc, sysfs,
// cgroup, ...), anything below /proc, /sys and /dev, memory filesystems below /run (runtime
// state, /run/user/N), desktop helper mounts, squashfs images (snap packages; always
// read-only, so nothing there could be renamed), and anything below /etc (containers bind
// single files such as /etc/hosts there; the table does not say a mount is not a directory).
bool isPseudoMount(const Mount& mount);

// What the drive list shows: the mounts of `all` that are not pseudo mounts, one entry per
// mount point (the topmost mount's type), sorted by mount point bytes, "/" always first.
// Decided from the table alone: a mount point is never asked, since a mount that does not
// answer (a server gone, a FUSE process stuck) would hang whoever asks it.
std::vector<Mount> userMounts(const std::vector<Mount>& all);

} // namespace quillet::posix
