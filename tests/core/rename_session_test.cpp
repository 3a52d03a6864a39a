#include "platform/prompter.h"
#include "rename/journal.h"
#include "rename/rename_session.h"
#include "support/dir_snapshot.h"
#include "support/fake_file_system.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

using testing::FakeFileSystem;
using testing::TempDir;

constexpr const char* kDir = "/photos";

RenameJob jobOver(std::vector<std::string> rows, std::string prefix, std::string start,
                  std::string increment)
{
    return {kDir, std::move(rows), std::move(prefix), std::move(start), std::move(increment),
            std::nullopt};
}

FakeFileSystem withFiles(const std::vector<std::string>& names)
{
    FakeFileSystem fs;
    for (const std::string& name : names)
        fs.addFile(kDir, name);
    return fs;
}

// What a run leaves for the next one: the rows not renamed and the number the first of them
// was to have, worked out from the plan, not from the boxes again.
TEST(RenameSessionTest, ARunThatDidNotCompleteLeavesTheRestAndTheNextNumber)
{
    struct Case
    {
        const char* why;
        std::vector<std::string> blockers; // files already at a new name
        int stopBeforeRow;                 // -1: not stopped
        std::string start;
        std::string increment;
        std::size_t renamed;
        std::vector<std::string> left;
        std::string nextStart;
    };
    const Case cases[] = {
        {"fails at the third row", {"X0012.jpg"}, -1, "0008", "2", 2, {"c.jpg", "d.jpg"}, "0012"},
        {"fails at the first row", {"X0008.jpg"}, -1, "0008", "2", 0,
         {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, "0008"},
        {"stopped before the second row", {}, 1, "0008", "2", 1, {"b.jpg", "c.jpg", "d.jpg"},
         "0010"},
        {"the number grows a digit", {"X11.jpg"}, -1, "9", "1", 2, {"c.jpg", "d.jpg"}, "11"},
        {"completed", {}, -1, "1", "1", 4, {}, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FakeFileSystem fs = withFiles({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
        for (const std::string& blocker : c.blockers)
            fs.addFile(kDir, blocker);
        RenameSession session(jobOver({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, "X", c.start,
                                      c.increment),
                              "*");
        fs.onRename = [&](int call) {
            if (call == c.stopBeforeRow - 1)
                session.requestStop();
        };

        session.run(fs, nullptr);

        EXPECT_EQ(session.outcome().renamed, c.renamed);
        EXPECT_EQ(session.outcome().stopped, c.stopBeforeRow >= 0);
        EXPECT_EQ(session.rowsLeft(), c.left);
        EXPECT_EQ(session.nextStartText(), c.nextStart);
    }
}

// The progress another thread reads while the run goes: the row it is at and its old name.
TEST(RenameSessionTest, ProgressTellsTheRowInProgress)
{
    FakeFileSystem fs = withFiles({"a", "b", "c"});
    RenameSession session(jobOver({"a", "b", "c"}, "X", "1", "1"), "*");
    std::vector<std::pair<std::size_t, std::string>> seen;
    fs.onRename = [&](int) {
        const RenameSession::Progress progress = session.progress();
        seen.emplace_back(progress.row, progress.source);
    };

    session.run(fs, nullptr);

    const std::vector<std::pair<std::size_t, std::string>> expected = {
        {0, "a"}, {1, "b"}, {2, "c"}};
    EXPECT_EQ(seen, expected);
}

// Renamed files that became hidden must be shown afterwards, or they vanish from the list.
// Decided on the names given, so an empty prefix and number that leave only ".extension"
// count, and rows a run never reached do not.
TEST(RenameSessionTest, HiddenNamesAreThoseTheRunGave)
{
    struct Case
    {
        const char* why;
        std::string prefix;
        std::string start;
        std::vector<std::string> blockers;
        bool hidden;
    };
    const Case cases[] = {
        {"a prefix with a dot", ".X", "1", {}, true},
        {"an ordinary prefix", "X", "1", {}, false},
        {"no prefix, no number: the extension alone", "", "", {}, true},
        {"no prefix, a number", "", "1", {}, false},
        {"a hidden prefix, but the first row failed", ".X", "1", {".X1.txt"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FakeFileSystem fs = withFiles({"a.txt", "b.txt"});
        for (const std::string& blocker : c.blockers)
            fs.addFile(kDir, blocker);
        RenameSession session(jobOver({"a.txt", "b.txt"}, c.prefix, c.start, "1"), "*");

        session.run(fs, nullptr);

        EXPECT_EQ(session.gaveHiddenNames(), c.hidden);
    }
}

TEST(RenameSessionTest, NumbersBelowZeroAreToldBeforeTheRun)
{
    EXPECT_FALSE(RenameSession(jobOver({"a", "b"}, "X", "1", "-1"), "*").numbersGoBelowZero());
    EXPECT_TRUE(
        RenameSession(jobOver({"a", "b", "c"}, "X", "1", "-1"), "*").numbersGoBelowZero());
    EXPECT_TRUE(RenameSession(jobOver({"a"}, "X", "-1", "1"), "*").numbersGoBelowZero());
}

TEST(RenameSessionTest, AJournalThatCannotBeWrittenRenamesNothingAndSaysWhere)
{
    TempDir work;
    work.fillWithImages(3);
    ASSERT_TRUE(work.writeFile("blocker", "a file where the state directory would be"));
    const auto before = testing::snapshotTree(work.path());
    std::unique_ptr<FileSystem> fs = makePosixFileSystem();
    Journal journal(work.file("blocker/quillet"));
    RenameJob job;
    job.directory = work.path();
    job.rows = {"IMG_00000.JPG", "IMG_00001.JPG"};
    job.prefix = "N";
    job.startText = "1";
    job.incrementText = "1";
    RenameSession session(job, "*");
    session.run(*fs, &journal);
    EXPECT_TRUE(session.journalFailed());
    EXPECT_EQ(session.journalErrno(), ENOTDIR);
    EXPECT_EQ(session.outcome().renamed, 0u);
    EXPECT_EQ(testing::snapshotTree(work.path()), before);

    ScriptedPrompter prompter;
    const RunEnding ending = session.explain(prompter);
    EXPECT_EQ(ending.end, RunEnd::Explained);
    EXPECT_EQ(ending.renamed, 0u);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].title, "Quillet 1.32");
    EXPECT_EQ(prompter.shown()[0].text,
              "The journal of the run could not be written, so no file was renamed.\r\r"
              "Not a directory.\r" +
                  work.file("blocker/quillet"));
}

TEST(RenameSessionTest, TheJournalPlansTheNamesTheRunGives)
{
    TempDir work;
    ASSERT_TRUE(work.makeDir("files"));
    TempDir state;
    const std::string dir = work.file("files");
    for (const char* name : {"b.jpg", "a.txt", "c", "F0002"})
        ASSERT_TRUE(work.writeFile(std::string("files/") + name, name));
    std::unique_ptr<FileSystem> fs = makePosixFileSystem();
    Journal journal(state.path());
    RenameSession session({dir, {"b.jpg", "a.txt", "c", "F0002"}, "F", "0000", "1", std::nullopt},
                          "*");
    session.run(*fs, &journal);
    const RenameOutcome& outcome = session.outcome();
    ASSERT_FALSE(session.journalFailed());
    // "c" -> F0002 meets the file of the row below: the run stops there, two rows done.
    ASSERT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.renamed, 2u);
    const Journal::Contents contents = journal.read();
    ASSERT_EQ(contents.entries.size(), 1u);
    const JournalEntry& entry = contents.entries[0];
    const std::vector<PlannedRename> expected = {
        {"b.jpg", "F0000.jpg"}, {"a.txt", "F0001.txt"}, {"c", "F0002"}, {"F0002", "F0003"}};
    EXPECT_EQ(entry.plan, expected);
    EXPECT_EQ(session.plan(), expected);
    // The stop is recorded where it happened.
    ASSERT_TRUE(entry.end);
    EXPECT_EQ(entry.end->code, kFileAlreadyExists);
    EXPECT_EQ(entry.end->done, outcome.renamed);
    EXPECT_EQ(entry.end->code, outcome.error.code);
    for (std::size_t row = 0; row < outcome.renamed; ++row)
        EXPECT_EQ(::access((dir + "/" + expected[row].to).c_str(), F_OK), 0) << row;
    EXPECT_EQ(entry.directory, dir);
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(entry.identity,
              (DirectoryIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}));
    EXPECT_EQ(entry.process, ProcessStamp::current());
}

} // namespace
} // namespace quillet
