#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillet::testing {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it when the object
// goes out of scope. Nothing a test does touches the home or working directory.
class TempDir
{
public:
    TempDir() : TempDir(base()) {}

    // A fresh directory below `parent` instead (a test file system's mount point, say).
    explicit TempDir(const std::string& parent)
    {
        std::string templ = parent + "/quillet-XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data()))
            throw std::runtime_error("mkdtemp failed for " + templ);
        m_path = buf.data();
    }

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    ~TempDir() { removeTree(m_path); }

    // Where every TempDir is made: $TMPDIR when it is set and not empty, /tmp otherwise.
    static std::string base()
    {
        const char* dir = std::getenv("TMPDIR");
        return dir && *dir ? dir : "/tmp";
    }

    const std::string& path() const { return m_path; }

    // Absolute path of `name` inside the directory.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // Creates (or truncates) `name` with `content`; returns false when the name is refused.
    bool writeFile(const std::string& name, const std::string& content = {}) const
    {
        int fd = ::open(file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        bool ok = ::write(fd, content.data(), content.size()) == ssize_t(content.size());
        return ::close(fd) == 0 && ok;
    }

    // The content of `name`, or "<missing>" when it cannot be opened.
    std::string readFile(const std::string& name) const
    {
        int fd = ::open(file(name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return "<missing>";
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
        ::close(fd);
        return out;
    }

    bool makeDir(const std::string& name) const { return ::mkdir(file(name).c_str(), 0755) == 0; }

    // Fills the directory with `count` empty files named like a camera's ("IMG_00000.JPG" ...),
    // created in a shuffled order so that readdir order is not already sorted. Returns the
    // names in ascending index order.
    std::vector<std::string> fillWithImages(int count, const char* format = "IMG_%05d.JPG",
                                            unsigned seed = 12345) const
    {
        std::vector<std::string> names(size_t(std::max(count, 0)));
        char buf[256];
        for (size_t i = 0; i < names.size(); ++i) {
            std::snprintf(buf, sizeof buf, format, int(i));
            names[i] = buf;
        }
        std::vector<size_t> order(names.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        for (size_t i : order)
            if (!writeFile(names[i]))
                throw std::runtime_error("cannot create " + file(names[i]));
        return names;
    }

    // Removes `path` and everything below it; symlinks are removed, never followed.
    static void removeTree(const std::string& path)
    {
        if (path.empty())
            return;
        // A test may have made a directory read-only; make it writable again first so that
        // its entries can go (nftw visits a directory before its contents without FTW_DEPTH,
        // so a first pass restores the permissions).
        ::nftw(
            path.c_str(),
            [](const char* p, const struct stat*, int type, struct FTW*) {
                if (type == FTW_D || type == FTW_DNR)
                    ::chmod(p, 0700);
                return 0;
            },
            16, FTW_PHYS);
        ::nftw(
            path.c_str(),
            [](const char* p, const struct stat*, int, struct FTW*) {
                ::remove(p); // keep going: remove what can be removed
                return 0;
            },
            16, FTW_DEPTH | FTW_PHYS);
    }

private:
    std::string m_path;
};

} // namespace quillet::testing
