// A passthrough FUSE file system over a backing directory that misbehaves on request, as the
// file systems the rename engine meets do: no RENAME_NOREPLACE, no hard links, names that
// fold case, an unlink whose reply is lost, slow calls, and calls held until a test lets
// them go.
//
//   quillet_testfs [--no-noreplace] [--no-links] [--fold-case] [--eio-after-unlink]
//                  [--delay-ms=N] [--control=DIR] BACKING MOUNTPOINT
//
// --delay-ms slows every create, link, unlink and rename by N ms.
// With --control, a call `op` (getattr, create, link, unlink, rename) waits while the file
// DIR/hold-op exists, and shows that it waits with DIR/held-op; it goes on after 10 s at the
// latest, so that a forgotten hold cannot keep a test's unmount waiting. A hold file that
// reads "NAME N" holds only the N-th call on an entry called NAME (counted from the hold's
// creation), so a test can stop a run between two given steps.

#define FUSE_USE_VERSION 31

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <fuse.h>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Modes
{
    bool noReplaceRefused = false;
    bool linksRefused = false;
    bool foldCase = false;
    bool eioAfterUnlink = false;
    int delayMs = 0;
    std::string control;
};

Modes g_modes;
int g_backing = -1;
std::mutex g_countLock;
std::map<std::string, int> g_counts; // hold file -> calls on its entry seen so far

// --delay-ms slows the calls that change the directory; a held getattr only waits for its hold.
void pause(const char* op, const char* path)
{
    if (g_modes.delayMs > 0 && std::strcmp(op, "getattr") != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_modes.delayMs));
    if (g_modes.control.empty())
        return;
    const std::string hold = g_modes.control + "/hold-" + op;
    std::ifstream in(hold);
    if (!in) {
        std::lock_guard<std::mutex> lock(g_countLock);
        g_counts.erase(hold);
        return;
    }
    std::string name;
    int nth = 0;
    if (in >> name >> nth) {
        const char* slash = std::strrchr(path, '/');
        if (name != (slash ? slash + 1 : path))
            return;
        std::lock_guard<std::mutex> lock(g_countLock);
        if (++g_counts[hold] != nth)
            return;
    }
    const std::string held = g_modes.control + "/held-" + op;
    ::close(::open(held.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::access(hold.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::unlink(held.c_str());
}

// The backing name of one component inside the backing directory `parent`: with folded case
// an existing entry that differs only in case stands for it.
std::string component(const std::string& parent, const std::string& name)
{
    if (!g_modes.foldCase)
        return name;
    struct stat st;
    if (::fstatat(g_backing, (parent + name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return name;
    int fd = ::openat(g_backing, parent.empty() ? "." : parent.c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return name;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return name;
    }
    std::string found = name;
    while (const dirent* e = ::readdir(d))
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    ::closedir(d);
    return found;
}

// "/a/b" -> "a/b" relative to the backing directory ("." for the root).
std::string backing(const char* path, std::string* requestedLast = nullptr)
{
    std::string out;
    std::string p = path;
    std::size_t i = 1;
    while (i <= p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        if (j > i) {
            const std::string name = p.substr(i, j - i);
            if (requestedLast)
                *requestedLast = out + name;
            out += component(out, name);
            if (j < p.size())
                out += '/';
        }
        i = j + 1;
    }
    return out.empty() ? "." : out;
}

int result(int r)
{
    return r < 0 ? -errno : 0;
}

int opGetattr(const char* path, struct stat* st, fuse_file_info*)
{
    pause("getattr", path);
    return result(::fstatat(g_backing, backing(path).c_str(), st, AT_SYMLINK_NOFOLLOW));
}

int opReaddir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags)
{
    int fd = ::openat(g_backing, backing(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return -errno;
    }
    while (const dirent* e = ::readdir(d)) {
        struct stat st = {};
        st.st_ino = e->d_ino;
        st.st_mode = DTTOIF(e->d_type);
        fill(buf, e->d_name, &st, 0, fuse_fill_dir_flags(0));
    }
    ::closedir(d);
    return 0;
}

int opOpen(const char* path, fuse_file_info* fi)
{
    int fd = ::openat(g_backing, backing(path).c_str(), fi->flags | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = std::uint64_t(fd);
    return 0;
}

int opCreate(const char* path, mode_t mode, fuse_file_info* fi)
{
    pause("create", path);
    int fd = ::openat(g_backing, backing(path).c_str(), fi->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        return -errno;
    fi->fh = std::uint64_t(fd);
    return 0;
}

int opRead(const char*, char* buf, size_t size, off_t off, fuse_file_info* fi)
{
    ssize_t n = ::pread(int(fi->fh), buf, size, off);
    return n < 0 ? -errno : int(n);
}

int opWrite(const char*, const char* buf, size_t size, off_t off, fuse_file_info* fi)
{
    ssize_t n = ::pwrite(int(fi->fh), buf, size, off);
    return n < 0 ? -errno : int(n);
}

int opRelease(const char*, fuse_file_info* fi)
{
    ::close(int(fi->fh));
    return 0;
}

int opTruncate(const char* path, off_t size, fuse_file_info* fi)
{
    if (fi)
        return result(::ftruncate(int(fi->fh), size));
    int fd = ::openat(g_backing, backing(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    int r = result(::ftruncate(fd, size));
    ::close(fd);
    return r;
}

int opUnlink(const char* path)
{
    pause("unlink", path);
    if (::unlinkat(g_backing, backing(path).c_str(), 0) != 0)
        return -errno;
    // The entry is gone; the answer says otherwise, as a lost reply of a remote one would.
    return g_modes.eioAfterUnlink ? -EIO : 0;
}

int opLink(const char* from, const char* to)
{
    if (g_modes.linksRefused)
        return -EPERM;
    pause("link", to);
    return result(::linkat(g_backing, backing(from).c_str(), g_backing, backing(to).c_str(), 0));
}

int opRename(const char* from, const char* to, unsigned flags)
{
    if (flags != 0 && g_modes.noReplaceRefused)
        return -EINVAL; // before any hold: a held rename is one that will be done
    pause("rename", to);
    const std::string source = backing(from);
    std::string requested;
    std::string target = backing(to, &requested);
    // A case-only rename: the target resolves to the source itself; give it the new spelling.
    if (g_modes.foldCase && target == source)
        target = requested;
    return result(::renameat2(g_backing, source.c_str(), g_backing, target.c_str(), flags));
}

int opMkdir(const char* path, mode_t mode)
{
    return result(::mkdirat(g_backing, backing(path).c_str(), mode));
}

int opRmdir(const char* path)
{
    return result(::unlinkat(g_backing, backing(path).c_str(), AT_REMOVEDIR));
}

int opSymlink(const char* target, const char* path)
{
    return result(::symlinkat(target, g_backing, backing(path).c_str()));
}

int opReadlink(const char* path, char* buf, size_t size)
{
    ssize_t n = ::readlinkat(g_backing, backing(path).c_str(), buf, size - 1);
    if (n < 0)
        return -errno;
    buf[n] = '\0';
    return 0;
}

int opChmod(const char* path, mode_t mode, fuse_file_info*)
{
    return result(::fchmodat(g_backing, backing(path).c_str(), mode, 0));
}

int opUtimens(const char* path, const struct timespec tv[2], fuse_file_info*)
{
    return result(::utimensat(g_backing, backing(path).c_str(), tv, AT_SYMLINK_NOFOLLOW));
}

void* opInit(fuse_conn_info*, fuse_config* cfg)
{
    // Every lookup and attribute goes to this process: a check of a name after a failed
    // call sees what the backing directory holds, not what the kernel remembers.
    cfg->use_ino = 1;
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-noreplace")
            g_modes.noReplaceRefused = true;
        else if (arg == "--no-links")
            g_modes.linksRefused = true;
        else if (arg == "--fold-case")
            g_modes.foldCase = true;
        else if (arg == "--eio-after-unlink")
            g_modes.eioAfterUnlink = true;
        else if (arg.rfind("--delay-ms=", 0) == 0)
            g_modes.delayMs = std::stoi(arg.substr(11));
        else if (arg.rfind("--control=", 0) == 0)
            g_modes.control = arg.substr(10);
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: %s [modes] BACKING MOUNTPOINT\n", argv[0]);
        return 2;
    }
    g_backing = ::open(positional[0].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_backing < 0) {
        std::perror(positional[0].c_str());
        return 1;
    }

    fuse_operations ops = {};
    ops.getattr = opGetattr;
    ops.readdir = opReaddir;
    ops.open = opOpen;
    ops.create = opCreate;
    ops.read = opRead;
    ops.write = opWrite;
    ops.release = opRelease;
    ops.truncate = opTruncate;
    ops.unlink = opUnlink;
    ops.link = opLink;
    ops.rename = opRename;
    ops.mkdir = opMkdir;
    ops.rmdir = opRmdir;
    ops.symlink = opSymlink;
    ops.readlink = opReadlink;
    ops.chmod = opChmod;
    ops.utimens = opUtimens;
    ops.init = opInit;

    std::string self = argv[0];
    std::vector<char*> fuseArgs = {self.data(), const_cast<char*>("-f"), const_cast<char*>("-o"),
                                   // auto_unmount: a file system killed with its test (ctest's
                                   // timeout) leaves no mount behind.
                                   const_cast<char*>("fsname=quillet_testfs,default_permissions,"
                                                     "auto_unmount"),
                                   positional[1].data()};
    return fuse_main(int(fuseArgs.size()), fuseArgs.data(), &ops, nullptr);
}
