// A run killed at any moment leaves the user a way back. A child process runs a real
// journaled run over a few hundred files and dies of SIGKILL: at a random call of the
// no-replace rename (between a link and its unlink, between a reservation and the rename
// over it), after a random delay, or while the test file system holds an unlink. The
// start-up's recovery then gets a random answer and is checked: put back restores every name
// and content exactly, finish gives every planned name, leave keeps every file under exactly
// one name.
//
//   QUILLET_CRASH_RUNS=5000 QUILLET_CRASH_FUSE_RUNS=500 QUILLET_CRASH_SEED=7 journal_crash_test
//
// once on a directory under $TMPDIR and once on the test FUSE file system in each mode whose
// fallback leaves a row half done. A run in five is put back at once by Ctrl+Z, and killed
// while it is put back; some runs rename a chain of names (each new name the old name of the
// next row). Each part stops early, at QUILLET_CRASH_SECONDS (120 unless set), on a machine
// too slow for its count, and says how many runs it reached.

#include "platform/prompter.h"
#include "rename/journal.h"
#include "rename/recovery.h"
#include "rename/target_names.h"
#include "support/dir_snapshot.h"
#include "support/scripted_prompter.h"
#include "support/spawn.h"
#include "support/temp_dir.h"
#include "support/test_fuse_mount.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

using testing::TempDir;
using Tree = std::map<std::string, std::string>;

std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 0) : fallback;
}

enum class Kill
{
    AtCall,     // the driver kills itself before its n-th call that changes the directory
    Delay,      // the test kills it after a random delay
    HeldUnlink, // the test kills it while the file system holds the unlink of one row
    InPutBack,  // the run ends, is put back at once, and dies at a call of the put back
};

struct Tally
{
    long runs = 0;
    long beforeJournal = 0; // died before its journal was whole: nothing to ask, nothing done
    long interrupted = 0;   // died with its journal whole and no end
    long completed = 0;     // ended before the kill
    long halfDone = 0;      // a row cut between link and unlink
    long reservation = 0;   // a row cut between reservation and rename
    long putBacksCut = 0;   // killed while it was being put back
    long restPutBack = 0;   // of those, the rest put back at the next start
    std::map<int, long> answers;

    void print(const std::string& where) const
    {
        std::cout << "[crash] " << where << ": " << runs << " runs; " << interrupted
                  << " interrupted (" << halfDone << " with a row half done, " << reservation
                  << " with a reservation), " << beforeJournal << " before the journal, "
                  << completed << " completed, " << putBacksCut
                  << " put backs cut; answers put back " << at(kAnswerPutBack) << ", finish "
                  << at(kAnswerFinish) << ", leave " << at(kAnswerLeave) << ", put back the rest "
                  << restPutBack << " of " << putBacksCut << std::endl;
    }
    long at(int answer) const
    {
        auto it = answers.find(answer);
        return it == answers.end() ? 0 : it->second;
    }
};

// The driver's name for row `name`, re-typed here: N + four digits + the source's extension.
std::string plannedName(const std::string& name, std::size_t row)
{
    char number[16];
    std::snprintf(number, sizeof number, "N%04zu", row + 1);
    const std::size_t dot = name.find('.');
    return dot == std::string::npos ? number : number + name.substr(dot);
}

class CrashBed
{
public:
    // `fewest` to twice as many files. A chain is N0002, N0003, ...: the run gives each the
    // old name of the one before it.
    CrashBed(const std::string& parent, std::mt19937_64& rng, std::size_t fewest, bool chain)
        : m_dir(parent)
    {
        const std::size_t count = fewest + rng() % (fewest + 1);
        std::set<std::string> names;
        for (std::size_t i = 0; chain && i < count; ++i)
            names.insert(plannedName("", i + 1));
        while (names.size() < count) {
            char buf[64];
            switch (rng() % 4) {
            case 0:
                std::snprintf(buf, sizeof buf, "IMG_%04u.JPG", unsigned(rng() % 10000));
                break;
            case 1:
                std::snprintf(buf, sizeof buf, "doc %u.tar.gz", unsigned(rng() % 1000));
                break;
            case 2:
                std::snprintf(buf, sizeof buf, "x%u", unsigned(rng() % 1000));
                break;
            default:
                std::snprintf(buf, sizeof buf, "line\nbreak %u.txt", unsigned(rng() % 1000));
                break;
            }
            names.insert(buf);
        }
        std::size_t i = 0;
        for (const std::string& name : names) {
            const std::string content = "file #" + std::to_string(i++) + " " +
                                        std::string(rng() % 64, char('a' + rng() % 26));
            if (!m_dir.writeFile(name, content))
                throw std::runtime_error("cannot create " + m_dir.file(name));
            m_original[name] = content;
        }
        // The driver renames in byte order, which std::set keeps.
        std::size_t row = 0;
        for (const auto& [name, content] : m_original)
            m_finished[plannedName(name, row++)] = content;
    }

    const std::string& path() const { return m_dir.path(); }
    const Tree& original() const { return m_original; }
    const Tree& finished() const { return m_finished; }
    std::size_t rows() const { return m_original.size(); }
    Tree now() const { return testing::snapshotTree(m_dir.path()); }

    // Every file under exactly one name, its old or its planned one.
    ::testing::AssertionResult eachFileOnce() const
    {
        const Tree tree = now();
        if (tree.size() != m_original.size())
            return ::testing::AssertionFailure()
                   << tree.size() << " names for " << m_original.size() << " files";
        std::size_t row = 0;
        for (const auto& [name, content] : m_original) {
            const std::string planned = plannedName(name, row++);
            auto old = tree.find(name);
            auto renamed = tree.find(planned);
            const bool underOld = old != tree.end() && old->second == content;
            const bool underNew = renamed != tree.end() && renamed->second == content;
            if (underOld == underNew)
                return ::testing::AssertionFailure()
                       << "\"" << name << "\" is " << (underOld ? "under both names" : "lost");
        }
        return ::testing::AssertionSuccess();
    }

private:
    TempDir m_dir;
    Tree m_original;
    Tree m_finished;
};

struct Child
{
    pid_t pid = -1;
    int out = -1;
};

Child startDriver(const std::string& state, const std::string& dir, std::optional<long> killAt,
                  bool putBack = false)
{
#ifndef QUILLET_CRASH_DRIVER
    (void)state;
    (void)dir;
    (void)killAt;
    (void)putBack;
    return {};
#else
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    std::vector<std::string> args = {QUILLET_CRASH_DRIVER, state, dir};
    if (killAt)
        args.push_back(std::to_string(*killAt));
    if (killAt && putBack)
        args.push_back("putback");
    const int childOut = fds[1];
    const pid_t pid = testing::spawn(std::move(args), [childOut] { ::dup2(childOut, 1); });
    ::close(fds[1]);
    return {pid, fds[0]};
#endif
}

// Waits for the child's byte that says the run starts; false when it died before.
bool waitReady(const Child& child)
{
    char c;
    return ::read(child.out, &c, 1) == 1;
}

// Reaps the child; true when it ended by itself, with the run done.
bool reap(Child& child)
{
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.out);
    child = {};
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class CrashTest : public ::testing::Test
{
protected:
    // The time a whole run takes here, from the driver's byte to its end.
    std::chrono::microseconds measureRun(const std::string& parent)
    {
        std::mt19937_64 rng(1);
        CrashBed bed(parent, rng, m_fewest, false);
        TempDir state;
        const auto start = std::chrono::steady_clock::now();
        Child child = startDriver(state.path(), bed.path(), std::nullopt);
        EXPECT_TRUE(waitReady(child));
        const auto ready = std::chrono::steady_clock::now();
        EXPECT_TRUE(reap(child));
        (void)start;
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - ready);
    }

    // One run, killed as `kill` says, then recovered with a random answer and checked.
    void crashOnce(const std::string& parent, std::mt19937_64& rng, Kill kill, long callsPerRow,
                   std::chrono::microseconds runTime, Tally& tally,
                   const testing::TestFuseMount* fuse = nullptr)
    {
        CrashBed bed(parent, rng, m_fewest, rng() % 4 == 0);
        if (kill == Kill::InPutBack) {
            putBackCrashOnce(bed, rng, callsPerRow, tally);
            return;
        }
        TempDir state;
        const std::string stateDir = state.file("quillet");
        std::optional<long> killAt;
        if (kill == Kill::AtCall)
            // A tenth beyond the last call: some runs end before their kill.
            killAt = long(rng() % std::uint64_t(bed.rows() * callsPerRow * 11 / 10 + 1));
        std::string heldName;
        if (kill == Kill::HeldUnlink) {
            // The unlink of the old name, after the link made the new one; of a name without
            // blanks, which the file system's hold file cannot hold.
            std::vector<std::string> plain;
            for (const auto& [name, content] : bed.original())
                if (name.find_first_of(" \n") == std::string::npos)
                    plain.push_back(name);
            heldName = plain[rng() % plain.size()];
            fuse->hold("unlink", heldName, 1);
        }
        Child child = startDriver(stateDir, bed.path(), killAt);
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(waitReady(child));
        if (kill == Kill::Delay) {
            const auto limit = std::uint64_t(runTime.count()) * 11 / 10 + 1;
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % limit));
            ::kill(child.pid, SIGKILL);
        } else if (kill == Kill::HeldUnlink) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!fuse->held("unlink") && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ASSERT_TRUE(fuse->held("unlink")) << "the unlink of " << heldName << " never came";
            ::kill(child.pid, SIGKILL);
        }
        bool completed = reap(child);
        if (kill == Kill::HeldUnlink) {
            // The request the kernel had sent may still be carried out after the death.
            fuse->release("unlink");
            while (fuse->held("unlink"))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ++tally.runs;

        std::unique_ptr<FileSystem> fs = makePosixFileSystem();
        Journal journal(stateDir);
        // What the run left, for the counts.
        const Journal::Contents contents = journal.read();
        ASSERT_TRUE(contents.damaged.empty()) << contents.damaged[0].reason;
        bool open = false;
        for (const JournalEntry& entry : contents.entries) {
            // Killed after the run had recorded its end, before the process was gone.
            if (entry.end) {
                completed = true;
                continue;
            }
            open = true;
            FsStatus status;
            const auto dir = fs->openDirectory(entry.directory, status);
            ASSERT_TRUE(dir);
            const DiskProgress progress = readProgress(*dir, entry);
            tally.halfDone += progress.halfDone;
            tally.reservation += progress.reservation;
        }

        const int answers[] = {kAnswerPutBack, kAnswerFinish, kAnswerLeave};
        const int answer = answers[rng() % 3];
        ScriptedPrompter prompter;
        prompter.answerNext(answer);
        recoverInterruptedRuns(*fs, journal, prompter);

        if (completed) {
            ++tally.completed;
            EXPECT_TRUE(prompter.shown().empty()) << prompter.shown()[0].text;
            EXPECT_EQ(bed.now(), bed.finished());
            // A run that ended is put back by Ctrl+Z.
            ScriptedPrompter undo;
            EXPECT_TRUE(undoLastRun(*fs, journal, undo));
            EXPECT_EQ(bed.now(), bed.original());
            return;
        }
        if (!open) {
            // Killed before its journal was on disk: it renamed nothing, and nothing is asked.
            ++tally.beforeJournal;
            EXPECT_TRUE(prompter.shown().empty()) << prompter.shown()[0].text;
            EXPECT_EQ(bed.now(), bed.original());
            return;
        }
        ++tally.interrupted;
        ++tally.answers[answer];
        ASSERT_EQ(prompter.shown().size(), 1u) << prompter.shown().back().text;
        EXPECT_EQ(prompter.shown()[0].style, kStyleQuestionPutBackFinishLeave);
        switch (answer) {
        case kAnswerPutBack:
            EXPECT_EQ(bed.now(), bed.original());
            break;
        case kAnswerFinish:
            EXPECT_EQ(bed.now(), bed.finished());
            break;
        default:
            EXPECT_TRUE(bed.eachFileOnce());
            break;
        }
        // Asked once.
        ScriptedPrompter again;
        recoverInterruptedRuns(*fs, journal, again);
        EXPECT_TRUE(again.shown().empty());
    }

    // A run that ends and is put back at once, killed at a call of the put back (or, a tenth
    // beyond its last call, not at all): the next start offers the rest, and whatever is
    // answered, Ctrl+Z then puts back what is left; every name and content as before the run.
    void putBackCrashOnce(const CrashBed& bed, std::mt19937_64& rng, long callsPerRow,
                          Tally& tally)
    {
        TempDir state;
        const std::string stateDir = state.file("quillet");
        const long runCalls = long(bed.rows()) * callsPerRow;
        const long killAt = runCalls + long(rng() % std::uint64_t(runCalls * 11 / 10 + 1));
        Child child = startDriver(stateDir, bed.path(), killAt, true);
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(waitReady(child));
        const bool completed = reap(child);
        ++tally.runs;

        std::unique_ptr<FileSystem> fs = makePosixFileSystem();
        Journal journal(stateDir);
        const Journal::Contents contents = journal.read();
        ASSERT_TRUE(contents.damaged.empty()) << contents.damaged[0].reason;
        ASSERT_EQ(contents.entries.size(), 1u);
        const bool cut = contents.entries[0].putBackInterrupted.has_value();
        const int answer = rng() % 2 ? kAnswerYes : kAnswerNo;
        ScriptedPrompter prompter;
        prompter.answerNext(answer);
        recoverInterruptedRuns(*fs, journal, prompter);
        if (!cut) {
            ++tally.completed;
            EXPECT_TRUE(completed);
            EXPECT_TRUE(prompter.shown().empty()) << prompter.shown()[0].text;
            EXPECT_EQ(bed.now(), bed.original());
            return;
        }
        ++tally.putBacksCut;
        tally.restPutBack += answer == kAnswerYes;
        ASSERT_EQ(prompter.shown().size(), 1u)
            << (prompter.shown().empty() ? "no box" : prompter.shown().back().text);
        EXPECT_EQ(prompter.shown()[0].style, kStyleQuestionYesNo);
        EXPECT_TRUE(bed.eachFileOnce());
        if (answer == kAnswerYes) {
            EXPECT_EQ(bed.now(), bed.original());
        }
        const Journal::Contents after = journal.read();
        ASSERT_EQ(after.entries.size(), 1u);
        EXPECT_FALSE(after.entries[0].putBackInterrupted);
        // The end record counts the rows really still renamed.
        std::size_t renamed = 0;
        const Tree now = bed.now();
        for (const auto& [name, content] : bed.original()) {
            const auto at = now.find(name);
            renamed += at == now.end() || at->second != content;
        }
        EXPECT_EQ(after.entries[0].doneRows(), renamed);
        ScriptedPrompter undo;
        undo.answerNext(kAnswerYes);
        undoLastRun(*fs, journal, undo);
        EXPECT_EQ(bed.now(), bed.original());
    }

    void crashMany(const std::string& where, const std::string& parent, long runs, long callsPerRow,
                   std::size_t fewest, const testing::TestFuseMount* fuse = nullptr)
    {
        m_fewest = fewest;
        const std::uint64_t seed = envNumber("QUILLET_CRASH_SEED", 20250101);
        std::mt19937_64 rng(seed);
        const std::chrono::microseconds runTime = measureRun(parent);
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::seconds(envNumber("QUILLET_CRASH_SECONDS", 120));
        Tally tally;
        long run = 0;
        for (; run < runs && !HasFatalFailure() && std::chrono::steady_clock::now() < deadline;
             ++run) {
            const auto pick = rng() % 10;
            const Kill kill = fuse && pick == 0 ? Kill::HeldUnlink
                              : pick < 2        ? Kill::InPutBack
                              : pick < 6        ? Kill::AtCall
                                                : Kill::Delay;
            SCOPED_TRACE(where + " run " + std::to_string(run) + " of seed " +
                         std::to_string(seed));
            crashOnce(parent, rng, kill, callsPerRow, runTime, tally, fuse);
            if (HasFailure())
                break;
        }
        tally.print(where + " (a run takes " + std::to_string(runTime.count()) + " us; " +
                    std::to_string(tally.runs) + " of " + std::to_string(runs) +
                    " runs reached in the time)");
        // The randomness has to reach the cases that matter, or the test proves little; a
        // slow machine that ran out of time proves less, but still something.
        EXPECT_GE(tally.runs, std::min(runs, 20L));
        EXPECT_GT(tally.interrupted, tally.runs / 3);
        EXPECT_GT(tally.completed, 0);
        EXPECT_GT(tally.putBacksCut, 0);
        if (callsPerRow > 1) {
            EXPECT_GT(tally.halfDone + tally.reservation, 0);
        }
    }

    std::size_t m_fewest = 200;
};

TEST_F(CrashTest, KilledAnywhereOnALocalDirectory)
{
#ifndef QUILLET_CRASH_DRIVER
    GTEST_SKIP() << "built without the driver";
#endif
    crashMany("local", TempDir::base(), long(envNumber("QUILLET_CRASH_RUNS", 420)), 1, 200);
}

// The fallbacks of the no-replace rename, whose rows have a moment with two names or with
// an empty reservation.
TEST_F(CrashTest, KilledAnywhereOnAFileSystemWithoutTheNoReplaceFlag)
{
    if (const std::string why = testing::TestFuseMount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    const long runs = long(envNumber("QUILLET_CRASH_FUSE_RUNS", 45));
    {
        testing::TestFuseMount mount({"--no-noreplace"});
        crashMany("fuse link+unlink", mount.path(), runs, 2, 30, &mount);
    }
    {
        testing::TestFuseMount mount({"--no-noreplace", "--no-links"});
        crashMany("fuse reservation", mount.path(), runs, 3, 30, nullptr);
    }
}

} // namespace
} // namespace quillet
