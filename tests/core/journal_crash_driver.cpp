// The child of the crash test: one journaled run over every file of a directory, in byte
// order, to N0001, N0002, ... with each file's own extension, that the test kills while it
// goes.
//
//   journal_crash_driver STATE_DIR DIRECTORY [KILL_AT [putback]]
//
// Writes one byte to standard output just before the run starts, so that a test killing it
// after a delay kills the run, not the start of the process. With KILL_AT, the driver kills
// itself with SIGKILL instead, just before the KILL_AT-th call (counted from 0) that changes
// the directory: the rename, link, unlink or create of the no-replace rename, so that every
// step between two calls (between a link and its unlink too) can be where a run dies. With
// "putback", the run is put back at once as Ctrl+Z and Yes would, the calls counted on, so
// that KILL_AT can fall in the put back.

#include "platform/posix_rename.h"
#include "platform/prompter.h"
#include "rename/journal.h"
#include "rename/recovery.h"
#include "rename/rename_session.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class KillingCalls : public quillet::posix::RenameCalls
{
public:
    explicit KillingCalls(long killAt) : m_killAt(killAt) {}

    int renameat2(int dirfd, const char* from, const char* to, unsigned flags) override
    {
        step();
        return RenameCalls::renameat2(dirfd, from, to, flags);
    }
    int linkat(int dirfd, const char* from, const char* to) override
    {
        step();
        return RenameCalls::linkat(dirfd, from, to);
    }
    int unlinkat(int dirfd, const char* name) override
    {
        step();
        return RenameCalls::unlinkat(dirfd, name);
    }
    int renameat(int dirfd, const char* from, const char* to) override
    {
        step();
        return RenameCalls::renameat(dirfd, from, to);
    }
    int createExclusive(int dirfd, const char* name) override
    {
        step();
        return RenameCalls::createExclusive(dirfd, name);
    }

private:
    void step()
    {
        if (m_killAt >= 0 && m_calls++ == m_killAt)
            ::raise(SIGKILL);
    }

    long m_killAt;
    long m_calls = 0;
};

// The program's file system, its renames through `calls`.
class DriverFileSystem : public quillet::FileSystem
{
public:
    explicit DriverFileSystem(quillet::posix::RenameCalls& calls)
        : m_real(quillet::makePosixFileSystem()), m_calls(calls)
    {
    }
    std::vector<quillet::Mount> mounts() override { return m_real->mounts(); }
    std::string workingDirectory() override { return m_real->workingDirectory(); }
    quillet::FsStatus listSubdirectories(const std::string& dir,
                                         std::vector<std::string>& out) override
    {
        return m_real->listSubdirectories(dir, out);
    }
    using FileSystem::listFiles;
    quillet::FsStatus listFiles(const std::string& dir, std::vector<std::string>& out,
                                quillet::DirectoryIdentity& identity) override
    {
        return m_real->listFiles(dir, out, identity);
    }
    std::unique_ptr<quillet::DirectoryHandle> openDirectory(const std::string& dir,
                                                            quillet::FsStatus& status) override
    {
        return quillet::posix::openRenameDirectory(dir, status, m_calls);
    }

private:
    std::unique_ptr<quillet::FileSystem> m_real;
    quillet::posix::RenameCalls& m_calls;
};

class Yes : public quillet::Prompter
{
public:
    std::optional<int> show(const std::string&, const std::string&, int) override
    {
        return quillet::kAnswerYes;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5 || (argc == 5 && std::string(argv[4]) != "putback")) {
        std::fprintf(stderr, "usage: %s STATE_DIR DIRECTORY [KILL_AT [putback]]\n", argv[0]);
        return 2;
    }
    KillingCalls calls(argc >= 4 ? std::strtol(argv[3], nullptr, 10) : -1);
    DriverFileSystem fs(calls);
    quillet::Journal journal(argv[1]);

    quillet::RenameJob job;
    job.directory = argv[2];
    quillet::DirectoryIdentity identity;
    if (!fs.listFiles(job.directory, job.rows, identity).ok())
        return 3;
    std::sort(job.rows.begin(), job.rows.end());
    job.listedDirectory = identity;
    job.prefix = "N";
    job.startText = "0001";
    job.incrementText = "1";

    if (::write(1, "r", 1) != 1)
        return 4;
    quillet::RenameSession session(std::move(job), "*");
    session.run(fs, &journal);
    if (session.journalFailed())
        return 5;
    if (session.outcome().failed)
        return 1;
    if (argc == 5) {
        Yes yes;
        if (!quillet::undoLastRun(fs, journal, yes))
            return 6;
    }
    return 0;
}
