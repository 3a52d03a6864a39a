#pragma once

#include "support/spawn.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillet::testing {

// The test FUSE file system (tests/fusefs) mounted over a fresh backing directory for the
// life of the object, then unmounted, its process gone. A test asks unavailable() first and
// skips with its answer.
class TestFuseMount
{
public:
    // Why no mount can be made here, or empty when one can.
    static std::string unavailable()
    {
#ifndef QUILLET_TESTFS
        return "built without libfuse3 (install libfuse3-dev and fuse3)";
#else
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            return "no usable /dev/fuse on this machine";
        return {};
#endif
    }

    // `modes`: the file system's options, e.g. {"--no-noreplace", "--no-links"}.
    explicit TestFuseMount(const std::vector<std::string>& modes)
    {
#ifndef QUILLET_TESTFS
        (void)modes;
        throw std::runtime_error(unavailable());
#else
        removeStaleMounts();
        if (!m_root.makeDir("backing") || !m_root.makeDir("mnt") || !m_root.makeDir("control"))
            throw std::runtime_error("cannot prepare " + m_root.path());
        std::vector<std::string> args = {QUILLET_TESTFS};
        args.insert(args.end(), modes.begin(), modes.end());
        args.push_back("--control=" + m_root.file("control"));
        args.push_back(m_root.file("backing"));
        args.push_back(path());
        // Should the test die, the file system goes with it and unmounts itself.
        m_pid = spawn(std::move(args), [] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        if (m_pid < 0)
            throw std::runtime_error("fork failed");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mounted()) {
            int status;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                throw std::runtime_error("the test file system exited before it was mounted");
            }
            if (std::chrono::steady_clock::now() > deadline) {
                stop();
                throw std::runtime_error("the test file system did not mount");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
#endif
    }

    TestFuseMount(const TestFuseMount&) = delete;
    TestFuseMount& operator=(const TestFuseMount&) = delete;

    ~TestFuseMount()
    {
        stop();
    }

    // The mount point.
    std::string path() const
    {
        return m_root.file("mnt");
    }

    // Holds every call `op` (getattr, create, link, unlink, rename) until release(op); with
    // `name`, only the `nth` call of `op` on an entry of that name from now on.
    void hold(const std::string& op, const std::string& name = {}, int nth = 0) const
    {
        m_root.writeFile("control/hold-" + op,
                         name.empty() ? std::string() : name + " " + std::to_string(nth));
    }
    void release(const std::string& op) const
    {
        ::unlink(m_root.file("control/hold-" + op).c_str());
    }
    // True while a call `op` waits in a hold.
    bool held(const std::string& op) const
    {
        return ::access(m_root.file("control/held-" + op).c_str(), F_OK) == 0;
    }

    bool mounted() const
    {
        std::ifstream in("/proc/self/mountinfo");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Built by append: GCC 12 warns falsely of overlapping copies in " " + path() at -O3.
        const std::string field = std::string(" ").append(path()).append(" ");
        return text.find(field) != std::string::npos;
    }

    // Unmounts every mount of the test file system whose process is gone (a test killed with
    // its file system, before auto_unmount could help, as by an older build): its mount point
    // answers ENOTCONN. Live mounts of tests running beside this one stay.
    static void removeStaleMounts()
    {
        std::ifstream in("/proc/self/mounts");
        std::string source, point, type, rest;
        while (in >> source >> point >> type && std::getline(in, rest)) {
            if (source != "quillet_testfs")
                continue;
            // Blanks and the like are written octal-escaped; the test's paths hold none.
            struct stat st;
            if (::stat(point.c_str(), &st) != 0 && errno == ENOTCONN)
                run({"fusermount3", "-u", "-z", point});
        }
    }

private:
    void stop()
    {
        if (m_pid <= 0)
            return;
        for (const char* op : {"getattr", "create", "link", "unlink", "rename"})
            release(op);
        // Lazy: a caller that still has a descriptor open below the mount does not keep it.
        run({"fusermount3", "-u", "-z", path()});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status;
        while (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_pid = -1;
    }

    static void run(std::vector<std::string> args)
    {
        const pid_t pid = spawn(
            std::move(args), [] { ::dup2(::open("/dev/null", O_WRONLY), 2); }, true);
        int status;
        if (pid > 0)
            ::waitpid(pid, &status, 0);
    }

    TempDir m_root; // backing, mnt, control
    pid_t m_pid = -1;
};

} // namespace quillet::testing
