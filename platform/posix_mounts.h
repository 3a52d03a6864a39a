#pragma once

#include "platform/file_system.h"

#include <functional>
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
// state, /run/user/N), desktop helper mounts, and squashfs images (snap packages; always
// read-only, so nothing there could be renamed).
bool isPseudoMount(const Mount& mount);

// What the drive list shows: the mounts of `all` that are not pseudo mounts and whose mount
// point is a directory (containers bind single files such as /etc/hosts), one entry per
// mount point (the topmost mount's type), sorted by mount point bytes, "/" always first.
// `isDirectory` is not asked for network filesystems, whose mount points can hang a stat
// while the server is away.
std::vector<Mount> userMounts(const std::vector<Mount>& all,
                              const std::function<bool(const std::string&)>& isDirectory);

} // namespace quillet::posix
