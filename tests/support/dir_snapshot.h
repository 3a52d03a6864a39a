#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::testing {

// Marks a directory in a snapshot; no file written by a test has this content.
inline constexpr const char* kSnapshotDirectory = "<directory>";

// Everything below `root`, read straight from the kernel (not through the code under test):
// relative path -> file content, or kSnapshotDirectory for a directory. Symlinks are recorded
// by their target, never followed. Two equal snapshots mean nothing was renamed, moved,
// created, removed or rewritten anywhere below `root`.
inline std::map<std::string, std::string> snapshotTree(const std::string& root)
{
    std::map<std::string, std::string> out;
    auto walk = [&](auto& self, const std::string& rel) -> void {
        std::string dirPath = rel.empty() ? root : root + "/" + rel;
        DIR* dir = ::opendir(dirPath.c_str());
        if (!dir) {
            out[rel + "/"] = "<unreadable>";
            return;
        }
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            std::string childRel = rel.empty() ? name : rel + "/" + name;
            std::string childPath = root + "/" + childRel;
            struct stat st;
            if (::lstat(childPath.c_str(), &st) != 0) {
                out[childRel] = "<vanished>";
            } else if (S_ISDIR(st.st_mode)) {
                out[childRel] = kSnapshotDirectory;
                self(self, childRel);
            } else if (S_ISLNK(st.st_mode)) {
                char buf[4096];
                ssize_t n = ::readlink(childPath.c_str(), buf, sizeof buf);
                out[childRel] = "<symlink>" + std::string(buf, size_t(n > 0 ? n : 0));
            } else {
                std::string content;
                int fd = ::open(childPath.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) {
                    content = "<unopenable>";
                } else {
                    char buf[4096];
                    ssize_t n;
                    while ((n = ::read(fd, buf, sizeof buf)) > 0)
                        content.append(buf, size_t(n));
                    ::close(fd);
                }
                out[childRel] = std::move(content);
            }
        }
        ::closedir(dir);
    };
    walk(walk, std::string());
    return out;
}

} // namespace quillet::testing
