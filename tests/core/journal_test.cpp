// The run journal: what it writes and how it reads back, byte-exact; a journal cut or
// damaged anywhere is never followed; where it lives; what happens when it cannot be
// written; how many are kept.
#include "platform/prompter.h"
#include "rename/journal.h"
#include "rename/recovery.h"
#include "rename/rename_session.h"
#include "support/dir_snapshot.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

using testing::TempDir;

// A process that cannot be running: pids stop far below this.
const ProcessStamp kGoneProcess{0x3ffffff0, 1, ""};

std::string fileBytes(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string out;
    char buf[4096];
    ssize_t n;
    while (fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, std::size_t(n));
    if (fd >= 0)
        ::close(fd);
    return out;
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

mode_t modeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(JournalFile, ThePlanReadsBackByteExactWithItsEndAndPutBacks)
{
    TempDir state;
    Journal journal(state.file("deep/quillet"), kGoneProcess);
    // Names hold any byte but "/" and NUL: newlines, blanks, digits that look like lengths,
    // bytes that are no UTF-8.
    const std::vector<PlannedRename> plan = {{"a\nb", "X0001", 7},
                                             {" 3 4\n", "X0002.\xff", 18446744073709551615u},
                                             {"\xc3\xa9t\xc3\xa9.jpg", "X0003.jpg", 0}};
    const std::string dir = "/some/dir\nwith a newline";
    std::string path;
    ASSERT_TRUE(journal.begin(dir, {7, 42}, plan, path).ok()) << path;
    ASSERT_TRUE(journal.recordEnd(path, {2, 58, EEXIST, false, false}).ok());
    ASSERT_TRUE(journal.recordPutBackStart(path, 2).ok());
    ASSERT_TRUE(journal.read().entries.at(0).putBackInterrupted);
    EXPECT_EQ(journal.read().entries.at(0).putBackInterrupted->rows, 2u);
    EXPECT_EQ(journal.read().entries.at(0).putBackInterrupted->process, kGoneProcess);
    ASSERT_TRUE(journal.recordPutBack(path, 1).ok());

    // Private to the user: the journals hold file names.
    EXPECT_EQ(modeOf(state.file("deep/quillet")), 0700u);
    EXPECT_EQ(modeOf(state.file("deep")), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);

    const Journal::Contents contents = journal.read();
    ASSERT_TRUE(contents.damaged.empty());
    ASSERT_EQ(contents.entries.size(), 1u);
    const JournalEntry& entry = contents.entries[0];
    EXPECT_EQ(entry.path, path);
    EXPECT_EQ(entry.directory, dir);
    EXPECT_EQ(entry.identity, (DirectoryIdentity{7, 42}));
    EXPECT_EQ(entry.plan, plan);
    for (std::size_t row = 0; row < plan.size(); ++row)
        EXPECT_EQ(entry.plan[row].inode, plan[row].inode) << row;
    EXPECT_EQ(entry.process, kGoneProcess);
    ASSERT_TRUE(entry.end);
    EXPECT_EQ(*entry.end, (JournalEnd{2, 58, EEXIST, false, false}));
    EXPECT_EQ(entry.putBackTo, 1u);
    EXPECT_FALSE(entry.putBackInterrupted);
    EXPECT_EQ(entry.doneRows(), 1u);
}

// A small journal with every kind of record, and the byte offsets where a record ends.
struct SmallJournal
{
    std::string bytes;
    std::vector<std::size_t> recordEnds; // the plan's end, then each record's
};

SmallJournal smallJournal(const std::string& stateDir, const std::string& dir)
{
    Journal journal(stateDir, kGoneProcess);
    std::string path;
    SmallJournal small;
    EXPECT_TRUE(journal.begin(dir, {1, 2}, {{"a", "N0001"}, {"b\n", "N0002"}}, path).ok());
    small.recordEnds.push_back(fileBytes(path).size());
    journal.recordEnd(path, {2, 0, 0, false, false});
    small.recordEnds.push_back(fileBytes(path).size());
    journal.recordPutBackStart(path, 2);
    small.recordEnds.push_back(fileBytes(path).size());
    journal.recordPutBack(path, 0);
    small.bytes = fileBytes(path);
    small.recordEnds.push_back(small.bytes.size());
    ::unlink(path.c_str());
    return small;
}

TEST(JournalFile, ACutAtAnyByteIsDamageUnlessItFallsBetweenTwoRecords)
{
    TempDir state;
    const SmallJournal small = smallJournal(state.path(), "/d");
    ASSERT_EQ(small.recordEnds.size(), 4u);
    std::size_t whole = 0;
    for (std::size_t cut = 0; cut < small.bytes.size(); ++cut) {
        std::string reason;
        const auto entry = parseJournal(std::string_view(small.bytes).substr(0, cut), reason);
        const auto boundary = std::find(small.recordEnds.begin(), small.recordEnds.end(), cut);
        if (boundary == small.recordEnds.end()) {
            EXPECT_FALSE(entry) << "cut at byte " << cut << " was read as a journal";
            EXPECT_FALSE(reason.empty()) << cut;
            continue;
        }
        // A cut between records is a journal whose later records were never written.
        ASSERT_TRUE(entry) << "cut at record boundary " << cut << ": " << reason;
        ++whole;
        const std::size_t records = std::size_t(boundary - small.recordEnds.begin());
        EXPECT_EQ(entry->plan.size(), 2u);
        EXPECT_EQ(entry->end.has_value(), records >= 1) << cut;
        EXPECT_EQ(entry->putBackInterrupted.has_value(), records == 2) << cut;
        EXPECT_EQ(entry->putBackTo.has_value(), records == 3) << cut;
    }
    EXPECT_EQ(whole, 3u); // plan only; with its end; with the put back started
}

TEST(JournalFile, AnyFlippedByteIsDamage)
{
    TempDir state;
    const SmallJournal small = smallJournal(state.path(), "/d");
    for (std::size_t at = 0; at < small.bytes.size(); ++at) {
        for (unsigned char flip : {0x01, 0x20, 0x80}) {
            std::string bytes = small.bytes;
            bytes[at] = char(bytes[at] ^ flip);
            std::string reason;
            EXPECT_FALSE(parseJournal(bytes, reason))
                << "byte " << at << " ^ " << int(flip) << " was read as a journal";
        }
    }
}

TEST(JournalFile, CountsAndLengthsThatDoNotFitAreDamage)
{
    const std::string head = "quillet-journal 1\nstarted 1\nprocess 1 1 -\n";
    const std::string cases[] = {
        head + "directory 1 2 99999999999999999999999\n/d\nrows 0\n",
        head + "directory 1 2 2\n/d\nrows 18446744073709551615\n",
        head + "directory 1 2 2\n/d\nrows 1\n5 5\nab\n",
        head + "directory 1 2 -2\n/d\nrows 0\n",
        head + "directory 1 2 1\nd\nrows 0\n", // not an absolute path
        "",
        "quillet-journal 2\n",
        "quillet-journal 3\n",
    };
    for (const std::string& bytes : cases) {
        std::string reason;
        EXPECT_FALSE(parseJournal(bytes, reason)) << bytes;
    }
}

// The check sum of the format, re-typed (64-bit FNV-1a) so that the bytes below are built
// without the code under test.
std::string checkSum(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

std::string recordLine(const std::string& text)
{
    return text + " " + checkSum(text) + "\n";
}

// A journal of a plan of `rows` rows (a -> N1, b -> N2, ...) typed out by hand, in the
// format of `version`: the first one had no time of the reservations.
std::string handBuiltPlan(std::size_t rows, int version = 2)
{
    std::string bytes =
        "quillet-journal " + std::to_string(version) + "\nstarted 1700000000000000000\n" +
        (version == 1 ? "" : "reservations 1699999999996000000\n") +
        "process 4242 99 0a1b-2c\ndirectory 7 42 2\n/d\nrows " + std::to_string(rows) + "\n";
    for (std::size_t row = 0; row < rows; ++row)
        bytes += (version == 1 ? "1 2\n" : "1 2 " + std::to_string(100 + row) + "\n") +
                 std::string(1, char('a' + row)) + "N" + std::to_string(row + 1) + "\n";
    return bytes + "plan " + checkSum(bytes) + "\n";
}

TEST(JournalFormat, ThePlanAndItsRecordsAreTheseBytes)
{
    const std::string plan =
        journalPlanBytes(1700000000000000000, 1699999999996000000, {4242, 99, "0a1b-2c"}, "/d",
                         {7, 42}, {{"a", "N1", 100}, {"b", "N2", 101}});
    EXPECT_EQ(plan, handBuiltPlan(2));
    // No boot id is written as "-"; names are any bytes, counted, not escaped.
    const std::string head = "quillet-journal 2\nstarted 5\nreservations 4\nprocess 1 0 -\n"
                             "directory 0 0 4\n/a\nb\nrows 1\n3 1 0\n \n\xffX\n";
    EXPECT_EQ(journalPlanBytes(5, 4, {1, 0, ""}, "/a\nb", {0, 0}, {{" \n\xff", "X"}}),
              head + "plan " + checkSum(head) + "\n");
    EXPECT_EQ(journalEndRecord({2, 58, EEXIST, false, true}),
              recordLine("end 2 58 " + std::to_string(EEXIST) + " 0 1"));
    EXPECT_EQ(journalPutBackStartRecord({2, {4243, 7, "0a1b-2c"}, 1700000000100000000, true}),
              recordLine("putback-start 2 4243 7 0a1b-2c 1700000000100000000"));
    EXPECT_EQ(journalPutBackRecord(1), recordLine("putback 1"));
    EXPECT_EQ(journalFileName(1700000000000000000, 4242), "run-01700000000000000000-4242.journal");
    EXPECT_EQ(journalTemporaryName(12, 7), "run-00000000000000000012-7.journal.tmp");
}

// A row count is bounded by what the bytes after it can hold (seven a row at the least), so a
// damaged one cannot make the reader reserve room for rows that are not there.
TEST(JournalFile, ARowCountTheBytesCannotHoldIsDamageBeforeAnythingIsReserved)
{
    const std::string whole = handBuiltPlan(3);
    std::string reason;
    ASSERT_TRUE(parseJournal(whole, reason)) << reason;
    // Half the file's size fits under a bound of the file's size, and is still far more rows
    // than it can hold.
    for (const std::size_t count : {whole.size() / 2, whole.size(), std::size_t(1) << 61}) {
        std::string bytes = whole;
        bytes.replace(bytes.find("rows 3"), 6, "rows " + std::to_string(count));
        reason.clear();
        EXPECT_FALSE(parseJournal(bytes, reason)) << count;
        EXPECT_EQ(reason, "no row count") << count;
    }
}

// A row names one entry of the run's directory: a name that leads out of it, or is none, makes
// the journal damaged, so it can neither be followed nor counted as renamed.
TEST(JournalFile, ARowWhoseNameIsNoPlainFileNameIsDamage)
{
    const std::string names[] = {"", ".", "..", "a/b", "../x", "/etc", std::string("a\0b", 3)};
    for (const std::string& bad : names) {
        for (const bool asNew : {false, true}) {
            const PlannedRename row = asNew ? PlannedRename{"a", bad} : PlannedRename{bad, "N1"};
            const std::string bytes = journalPlanBytes(1, 1, {1, 1, ""}, "/d", {1, 2}, {row});
            std::string reason;
            EXPECT_FALSE(parseJournal(bytes, reason)) << "\"" << bad << "\" " << asNew;
            EXPECT_EQ(reason, "row 1 names no file of its directory") << bad;
        }
    }
    std::string reason;
    EXPECT_TRUE(
        parseJournal(journalPlanBytes(1, 1, {1, 1, ""}, "/d", {1, 2}, {{"...", ".a"}}), reason))
        << reason;
}

// Journals written before the time of the reservations was kept are read on: the start
// stands in for it, and a put back they say started is one whose rows cannot be told.
TEST(JournalFile, AJournalOfTheFirstVersionStillReads)
{
    const std::string bytes =
        handBuiltPlan(2, 1) + recordLine("end 2 0 0 0 0") + recordLine("putback-start");
    std::string reason;
    const std::optional<JournalEntry> entry = parseJournal(bytes, reason);
    ASSERT_TRUE(entry) << reason;
    EXPECT_EQ(entry->reservationsFromNs, entry->startedNs);
    ASSERT_TRUE(entry->putBackInterrupted);
    EXPECT_FALSE(entry->putBackInterrupted->described);
    EXPECT_EQ(entry->putBackInterrupted->rows, 2u);
    const std::string second = handBuiltPlan(2);
    ASSERT_TRUE(parseJournal(second, reason)) << reason;
    EXPECT_EQ(parseJournal(second, reason)->reservationsFromNs, 1699999999996000000);
}

// An end or a put back says how many rows of the plan carry their new names: more than the
// plan holds, or a put back that leaves more renamed than the run did, is no journal to
// follow. Each case: the rows planned, the records after the plan, whether it reads.
TEST(JournalFormat, RowsDoneBeyondThePlanAreDamage)
{
    struct Case
    {
        const char* what;
        std::size_t rows;
        std::vector<std::string> records;
        bool reads;
        int version = 1;
    } cases[] = {
        {"every row done", 2, {"end 2 0 0 0 0"}, true},
        {"one row more than planned", 2, {"end 3 0 0 0 0"}, false},
        {"a row done of an empty plan", 0, {"end 1 0 0 0 1"}, false},
        {"far beyond the plan", 2, {"end 18446744073709551615 0 0 0 0"}, false},
        {"put back to every row", 2, {"end 2 0 0 0 0", "putback 2"}, true},
        {"put back to more rows than planned", 2, {"end 2 0 0 0 0", "putback 3"}, false},
        {"put back to more rows than were done", 2, {"end 1 0 0 0 0", "putback 2"}, false},
        {"put back once more to more rows", 3, {"end 3 0 0 0 0", "putback 1", "putback 2"}, false},
        {"a put back started, then too many",
         2,
         {"end 2 0 0 0 0", "putback-start", "putback 5"},
         false},
        {"a put back of every row done", 2, {"end 2 0 0 0 0", "putback-start 2 1 1 - 9"}, true, 2},
        {"a put back of more rows than were done",
         2,
         {"end 1 0 0 0 0", "putback-start 2 1 1 - 9"},
         false,
         2},
        {"a put back of a run without its end", 2, {"putback-start 0 1 1 - 9"}, false, 2},
        {"a bare put back start in the second version",
         2,
         {"end 2 0 0 0 0", "putback-start"},
         false,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = handBuiltPlan(c.rows, c.version);
        for (const std::string& text : c.records)
            bytes += recordLine(text);
        std::string reason;
        const std::optional<JournalEntry> entry = parseJournal(bytes, reason);
        EXPECT_EQ(entry.has_value(), c.reads) << reason;
        if (!c.reads) {
            EXPECT_FALSE(reason.empty());
            continue;
        }
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->plan.size(), c.rows);
        EXPECT_LE(entry->doneRows(), c.rows);
    }
}

// The start-up on a directory whose journal is cut anywhere: a damaged one is reported and
// set aside, never followed and never fatal; only a cut between two records leaves a
// journal, which is then the run it says it is.
TEST(JournalStartUp, ACutJournalIsReportedOnceAndNothingIsRenamed)
{
    TempDir work;
    ASSERT_TRUE(work.makeDir("files"));
    const std::string dir = work.file("files");
    // The directory after a run that renamed a -> N0001: a put back would rename.
    writeBytes(dir + "/N0001", "first");
    writeBytes(dir + "/b\n", "second");
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    Journal writer(work.file("state"), kGoneProcess);
    std::string path;
    ASSERT_TRUE(writer
                    .begin(dir, {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)},
                           {{"a", "N0001"}, {"b\n", "N0002"}}, path)
                    .ok());
    writer.recordEnd(path, {1, 0, 0, false, false});
    const std::string bytes = fileBytes(path);
    ::unlink(path.c_str());
    const auto before = testing::snapshotTree(dir);

    int damaged = 0, asked = 0;
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        writeBytes(path, bytes.substr(0, cut));
        ScriptedPrompter prompter;
        // Whatever is asked, the answer that would rename.
        prompter.answerNext(kAnswerPutBack);
        std::unique_ptr<FileSystem> fs = makePosixFileSystem();
        Journal journal(work.file("state"));
        recoverInterruptedRuns(*fs, journal, prompter);
        ASSERT_GE(prompter.shown().size(), 1u) << cut;
        const std::string& text = prompter.shown()[0].text;
        if (text.find("is damaged") != std::string::npos) {
            ++damaged;
            EXPECT_EQ(prompter.shown().size(), 1u) << cut;
            EXPECT_EQ(prompter.shown()[0].style, kStyleExclamationOk);
            EXPECT_EQ(testing::snapshotTree(dir), before) << "cut at " << cut << " was followed";
            // Set aside: the next start says nothing.
            ScriptedPrompter again;
            recoverInterruptedRuns(*fs, journal, again);
            EXPECT_TRUE(again.shown().empty()) << cut;
        } else {
            // Only the plan without its end: the run it describes, which was interrupted.
            ++asked;
            EXPECT_EQ(prompter.shown()[0].style, kStyleQuestionPutBackFinishLeave) << cut;
            writeBytes(dir + "/N0001", "first");
            ::unlink((dir + "/a").c_str());
        }
        TempDir::removeTree(work.file("state"));
        ASSERT_EQ(::mkdir(work.file("state").c_str(), 0700), 0);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(damaged, int(bytes.size()) - 1);
}

TEST(JournalLocation, FollowsTheBaseDirectoryRules)
{
    struct Case
    {
        const char* state;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/state", "/home/u", "/x/state/quillet"},
        {nullptr, "/home/u", "/home/u/.local/state/quillet"},
        {"", "/home/u", "/home/u/.local/state/quillet"},
        // A relative path is not to be used, the rules say.
        {"rel/state", "/home/u", "/home/u/.local/state/quillet"},
        {nullptr, "/home/u/", "/home/u/.local/state/quillet"},
        {nullptr, "/", "/.local/state/quillet"},
    };
    for (const Case& c : cases) {
        const std::string dir = journalDirectory([&](const char* name) -> const char* {
            return std::string(name) == "XDG_STATE_HOME" ? c.state
                   : std::string(name) == "HOME"         ? c.home
                                                         : nullptr;
        });
        EXPECT_EQ(dir, c.expected) << (c.state ? c.state : "(unset)") << " " << c.home;
    }
}

TEST(JournalProcess, OnlyTheWriterItselfCountsAsRunning)
{
    const ProcessStamp self = ProcessStamp::current();
    EXPECT_GT(self.pid, 0);
    EXPECT_NE(self.startTicks, 0u);
    EXPECT_FALSE(processIsGone(self));
    ProcessStamp reused = self;
    reused.startTicks += 1; // the same pid, taken by a later process
    EXPECT_TRUE(processIsGone(reused));
    ProcessStamp otherBoot = self;
    otherBoot.bootId = "00000000-0000-0000-0000-000000000000";
    EXPECT_TRUE(processIsGone(otherBoot));
    EXPECT_TRUE(processIsGone(kGoneProcess));
}

// A journal whose bytes cannot be written (here the file size limit stops the write) fails the
// run with the name of the file that failed, the temporary one, and leaves no file behind.
TEST(JournalRun, AJournalThatCannotBeWrittenNamesTheFileThatFailed)
{
    TempDir state;
    Journal journal(state.file("quillet"), kGoneProcess);
    std::vector<PlannedRename> plan;
    for (int row = 0; row < 50; ++row) {
        // Appended, not "literal" + string: GCC 12 at -O3 warns wrongly about that operator.
        std::string from = "a long enough name ", to = "N";
        from += std::to_string(row);
        to += std::to_string(row);
        plan.push_back({from, to});
    }
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string path;
    const FsStatus status = journal.begin("/d", {1, 2}, plan, path);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status.sysErrno, EFBIG);
    EXPECT_EQ(path.substr(0, state.file("quillet/run-").size()), state.file("quillet/run-"));
    EXPECT_TRUE(path.size() > 12 && path.substr(path.size() - 12) == ".journal.tmp") << path;
    const std::string text = journalFailureText(status.sysErrno, path);
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_TRUE(testing::snapshotTree(state.file("quillet")).empty());
}

// Recovery tells the empty file a run reserves a name with from a user's by its status-change
// time, which must then not be older than the journal's start. File systems stamp with the
// kernel's coarse clock, which lags the one the start is read from by up to a tick (a kernel
// with fine-grained file times hands out finer ones only after a time was asked for, never
// below the coarse clock). Where syncing costs nothing (a tmpfs) the first reservation
// follows the journal within that tick.
TEST(JournalRun, AFileMadeOnceTheJournalHasBegunIsNoOlderThanItsStart)
{
    TempDir state(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : TempDir::base());
    TempDir work;
    Journal journal(state.path(), kGoneProcess);
    const auto changedNs = [&](const std::string& name) {
        struct stat st;
        EXPECT_EQ(::stat(work.file(name).c_str(), &st), 0);
        return std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    };
    const auto coarseNow = [] {
        timespec coarse{};
        EXPECT_EQ(::clock_gettime(CLOCK_REALTIME_COARSE, &coarse), 0);
        return std::int64_t(coarse.tv_sec) * 1000000000 + coarse.tv_nsec;
    };
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Made just before: older than the start, always.
        const std::string before = "before" + std::to_string(run);
        ASSERT_TRUE(work.writeFile(before));
        std::string path;
        ASSERT_TRUE(journal.begin(work.path(), {1, 2}, {{"a", "b"}}, path).ok());
        const std::int64_t coarse = coarseNow();
        const std::string name = "reserved" + std::to_string(run);
        ASSERT_TRUE(work.writeFile(name));
        const Journal::Contents contents = journal.read();
        const auto entry = std::find_if(contents.entries.begin(), contents.entries.end(),
                                        [&](const JournalEntry& e) { return e.path == path; });
        ASSERT_NE(entry, contents.entries.end());
        EXPECT_GE(changedNs(name), entry->reservationsFromNs);
        EXPECT_LT(changedNs(before), entry->reservationsFromNs);
        EXPECT_GE(coarse, entry->reservationsFromNs) << "a file made now can be stamped before";

        // The same for a put back: its reservations are told by its own time.
        ASSERT_TRUE(journal.recordEnd(path, {1, 0, 0, false, false}).ok());
        const std::string beforePutBack = "before put back" + std::to_string(run);
        ASSERT_TRUE(work.writeFile(beforePutBack));
        ASSERT_TRUE(journal.recordPutBackStart(path, 1).ok());
        const std::int64_t coarseAfterStart = coarseNow();
        const std::string putBackName = "reserved by the put back" + std::to_string(run);
        ASSERT_TRUE(work.writeFile(putBackName));
        std::string reason;
        const std::unique_ptr<JournalLock> lock = journal.lock(path);
        ASSERT_TRUE(lock);
        const std::optional<JournalEntry> again = journal.reread(*lock, path, reason);
        ASSERT_TRUE(again && again->putBackInterrupted) << reason;
        EXPECT_GE(changedNs(putBackName), again->putBackInterrupted->reservationsFromNs);
        EXPECT_LT(changedNs(beforePutBack), again->putBackInterrupted->reservationsFromNs);
        EXPECT_GE(coarseAfterStart, again->putBackInterrupted->reservationsFromNs)
            << "a file made now by the put back can be stamped before";
    }
}

TEST(JournalKeeping, TheNewestTwentyStayAndARunWithoutItsEndIsNeverRemoved)
{
    TempDir state;
    Journal journal(state.path(), kGoneProcess);
    std::vector<std::string> paths;
    for (int run = 0; run < 26; ++run) {
        std::string path;
        ASSERT_TRUE(journal.begin("/d", {1, 2}, {{"a", "b"}}, path).ok());
        // The second run never ended: it waits to be recovered.
        if (run != 1)
            journal.recordEnd(path, {1, 0, 0, false, false});
        paths.push_back(path);
    }
    const Journal::Contents contents = journal.read();
    ASSERT_EQ(contents.entries.size(), 21u);
    EXPECT_EQ(contents.entries[0].path, paths[1]);
    for (std::size_t i = 1; i < contents.entries.size(); ++i)
        EXPECT_EQ(contents.entries[i].path, paths[5 + i]) << i;
}

} // namespace
} // namespace quillet
