/*
 * Checks what a RenameSession tells its caller before, during and after a run, and what the clash
 * prediction says without one. A session is built from a job and an extension text; the clash
 * check, the question about negative numbers and a limit on the rows belong before run(), while
 * the outcome, the rows left and the next number are read after it. Cases about counting and
 * naming use the in-memory file system, whose rename hook lets a test act in the middle of a run.
 * Real directories serve where the journal, the directory's identity or the treatment of case
 * matters.
 */
#include "platform/prompter.h"
#include "rename/journal.h"
#include "rename/rename_session.h"
#include "support/dir_snapshot.h"
#include "support/fake_file_system.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/test_fuse_mount.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

using testing::FakeFileSystem;
using testing::TempDir;

constexpr const char* kDir = "/photos";

// No identity is given, so these runs do not ask whether the directory is still the one that was
// listed.
RenameJob jobOver(std::vector<std::string> rows, std::string prefix, std::string start,
                  std::string increment)
{
    return {kDir,        std::move(rows), std::move(prefix), std::move(start), std::move(increment),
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
        // A 0-based row index, so 1 means that row 0 alone is renamed.
        int stopBeforeRow;                 // -1: not stopped
        std::string start;
        std::string increment;
        std::size_t renamed;
        std::vector<std::string> left;
        std::string nextStart;
    };
    // With start 0008 and increment 2 the rows are to get X0008, X0010, X0012 and X0014. A file
    // X0012.jpg therefore stops row 2, and 0012 is where the next run begins, zeros included. From
    // 9 the numbers run 9, 10, 11, growing a digit. A completed run of four from 1 leaves 5.
    const Case cases[] = {
        {"fails at the third row", {"X0012.jpg"}, -1, "0008", "2", 2, {"c.jpg", "d.jpg"}, "0012"},
        {"fails at the first row",
         {"X0008.jpg"},
         -1,
         "0008",
         "2",
         0,
         {"a.jpg", "b.jpg", "c.jpg", "d.jpg"},
         "0008"},
        {"stopped before the second row",
         {},
         1,
         "0008",
         "2",
         1,
         {"b.jpg", "c.jpg", "d.jpg"},
         "0010"},
        {"the number grows a digit", {"X11.jpg"}, -1, "9", "1", 2, {"c.jpg", "d.jpg"}, "11"},
        {"completed", {}, -1, "1", "1", 4, {}, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FakeFileSystem fs = withFiles({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
        for (const std::string& blocker : c.blockers)
            fs.addFile(kDir, blocker);
        RenameSession session(
            jobOver({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, "X", c.start, c.increment), "*");
        // The hook is called with the 0-based number of the rename in progress. To stop before row
        // 1 the request is made during call 0; that row is still finished, and the request takes
        // effect ahead of the next. For -1 the comparison is with -2, which no call has.
        fs.onRename = [&](int call) {
            if (call == c.stopBeforeRow - 1)
                session.requestStop();
        };

        session.run(fs, nullptr);

        EXPECT_EQ(session.outcome().renamed, c.renamed);
        // A run that met a blocker has failed, not stopped; only a request sets this flag.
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
    // Being called from inside each rename, the hook sees what another thread could read at that
    // moment. The session must have set the row and its old name before it asks for the rename.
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
    // Joined names decide: an empty prefix and number leave .txt, which is hidden, while 1.txt is
    // not. In the last case .X1.txt already exists, so row 0 fails and no hidden name was given,
    // whatever the prefix would have led to.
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
    // Two rows from 1 in steps of -1 get 1 and 0, and zero still counts as fine; a third row would
    // get -1. In the last line the start itself is negative. The sessions are not run: the answer
    // comes from the job alone.
    EXPECT_FALSE(RenameSession(jobOver({"a", "b"}, "X", "1", "-1"), "*").numbersGoBelowZero());
    EXPECT_TRUE(RenameSession(jobOver({"a", "b", "c"}, "X", "1", "-1"), "*").numbersGoBelowZero());
    EXPECT_TRUE(RenameSession(jobOver({"a"}, "X", "-1", "1"), "*").numbersGoBelowZero());
}

TEST(RenameSessionTest, AJournalThatCannotBeWrittenRenamesNothingAndSaysWhere)
{
    TempDir work;
    work.fillWithImages(3);
    // A regular file stands where the journal's path needs a directory, so creating
    // blocker/quillet fails with ENOTDIR whatever rights the user running the test has.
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
    // The journal is written ahead of the first rename. If that fails the run gives up, since
    // renames without a record could not be finished or traced later.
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
    // Lines in the box are separated by \r. The middle line is the system's text for ENOTDIR, and
    // the path at the end tells which place could not be written.
    EXPECT_EQ(prompter.shown()[0].text,
              "The journal of the run could not be written, so no file was renamed.\r\r"
              "Not a directory.\r" +
                  work.file("blocker/quillet"));
}

TEST(RenameSessionTest, TheJournalPlansTheNamesTheRunGives)
{
    TempDir work;
    ASSERT_TRUE(work.makeDir("files"));
    // The journal gets a directory of its own, so its files do not mix with those being renamed.
    TempDir state;
    const std::string dir = work.file("files");
    for (const char* name : {"b.jpg", "a.txt", "c", "F0002"})
        ASSERT_TRUE(work.writeFile(std::string("files/") + name, name));
    std::unique_ptr<FileSystem> fs = makePosixFileSystem();
    Journal journal(state.path());
    // The targets are F0000.jpg, F0001.txt, F0002 and F0003; "c" has no extension and so gets
    // none. The last file is named F0002 on purpose, to stop the run in the middle of the plan.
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
    // The entry holds the plan for all four rows, including the two that were never renamed, so
    // the rest can be worked out from the journal alone.
    const std::vector<PlannedRename> expected = {
        {"b.jpg", "F0000.jpg"}, {"a.txt", "F0001.txt"}, {"c", "F0002"}, {"F0002", "F0003"}};
    EXPECT_EQ(entry.plan, expected);
    EXPECT_EQ(session.plan(), expected);
    // The stop is recorded where it happened.
    ASSERT_TRUE(entry.end);
    EXPECT_EQ(entry.end->code, kFileAlreadyExists);
    EXPECT_EQ(entry.end->done, outcome.renamed);
    EXPECT_EQ(entry.end->code, outcome.error.code);
    // Compares the record with the disk: each row counted as done must have its planned name
    // there.
    for (std::size_t row = 0; row < outcome.renamed; ++row)
        EXPECT_EQ(::access((dir + "/" + expected[row].to).c_str(), F_OK), 0) << row;
    EXPECT_EQ(entry.directory, dir);
    // The identity is the pair of device and inode number. It is fetched here with a separate
    // stat, so the journal is not compared with the code that produced its own value.
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(entry.identity,
              (DirectoryIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}));
    EXPECT_EQ(entry.process, ProcessStamp::current());
}

// Where a run would stop, worked out from the directory's names and the plan alone: the
// renames are followed in order, so a name a row above moves away is free.
TEST(FindClashTest, TheFirstRowARunWouldStopAt)
{
    using Reason = RunClash::Reason;
    // An empty clash means the run would reach its end; otherwise the row is 0-based, as in a
    // RenameOutcome.
    struct Case
    {
        const char* why;
        std::vector<std::string> names; // in the directory, the rows' files among them
        std::vector<PlannedRename> plan;
        bool foldsCase;
        std::optional<RunClash> clash;
    };
    // One byte past the limit; the case with 255 bytes below marks the other side of it.
    const std::string longName(256, 'L');
    // Two reasons cover a name in use. NameTaken is for a name still held by a file no row above
    // has placed there; NameGivenTwice is for one that a row above got or kept. So X1 -> X1
    // followed by b -> X1 is given twice, although X1 was in the directory from the start. With
    // folding, img.jpg -> IMG.jpg meets only its own file and is no clash. The accented name is
    // spelled in UTF-8 bytes, which folding of A to Z alone would not match.
    const Case cases[] = {
        {"nothing in the way", {"a", "b"}, {{"a", "X1"}, {"b", "X2"}}, false, std::nullopt},
        {"another file has the name",
         {"a", "b", "c", "X3"},
         {{"a", "X1"}, {"b", "X2"}, {"c", "X3"}},
         false,
         RunClash{2, Reason::NameTaken}},
        {"a subdirectory has the name",
         {"a", "b", "X2"},
         {{"a", "X1"}, {"b", "X2"}},
         false,
         RunClash{1, Reason::NameTaken}},
        {"each name freed by the row above",
         {"F1", "F2", "F3"},
         {{"F1", "F0"}, {"F2", "F1"}, {"F3", "F2"}},
         false,
         std::nullopt},
        {"a name a row below still has",
         {"F1", "F2"},
         {{"F1", "F2"}, {"F2", "F3"}},
         false,
         RunClash{0, Reason::NameTaken}},
        {"a row keeps its name", {"X1", "b"}, {{"X1", "X1"}, {"b", "X2"}}, false, std::nullopt},
        {"two rows get one name",
         {"a", "b"},
         {{"a", "X1"}, {"b", "X1"}},
         false,
         RunClash{1, Reason::NameGivenTwice}},
        {"a row gets the name a row above kept",
         {"X1", "b"},
         {{"X1", "X1"}, {"b", "X1"}},
         false,
         RunClash{1, Reason::NameGivenTwice}},
        {"255 bytes are taken", {"a"}, {{"a", std::string(255, 'L')}}, false, std::nullopt},
        {"256 are not",
         {"a", "b"},
         {{"a", "X1"}, {"b", longName}},
         false,
         RunClash{1, Reason::NameTooLong}},
        {"not a plain name",
         {"a", "b"},
         {{"a", "X1"}, {"b", "sub/X2"}},
         false,
         RunClash{1, Reason::NotAPlainName}},
        {"another spelling, where case matters",
         {"a", "b", "x2"},
         {{"a", "X1"}, {"b", "X2"}},
         false,
         std::nullopt},
        {"another spelling, where case folds",
         {"a", "b", "x2"},
         {{"a", "X1"}, {"b", "X2"}},
         true,
         RunClash{1, Reason::NameTaken}},
        {"two spellings of one new name, where case folds",
         {"a.jpg", "b.JPG"},
         {{"a.jpg", "X1.jpg"}, {"b.JPG", "X1.JPG"}},
         true,
         RunClash{1, Reason::NameGivenTwice}},
        {"a change of case only, where case folds",
         {"img.jpg", "b"},
         {{"img.jpg", "IMG.jpg"}, {"b", "X2"}},
         true,
         std::nullopt},
        {"letters beyond ASCII fold too",
         {"a", "b", "\xc3\xa9t\xc3\xa9"},
         {{"a", "X"}, {"b", "\xc3\x89T\xc3\x89"}},
         true,
         RunClash{1, Reason::NameTaken}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(findClash(c.plan, c.names, c.foldsCase), c.clash);
    }
}

TEST(FindClashTest, TheBoxSaysWhichRowWhyAndHowFarTheRunWouldCome)
{
    // The text is built from the clash and the plan only; no directory is read, so the rows can be
    // paired with reasons freely.
    const std::vector<PlannedRename> plan = {{"a.txt", "X0001.txt"},
                                             {"b.txt", "X0002.txt"},
                                             {"c.txt", "X0003.txt"},
                                             {"d.txt", "X/0004.txt"}};
    using Reason = RunClash::Reason;
    // Row 2 is shown as "File 3 of 4", counted from 1, while "after 2 files" is the index itself,
    // the number of rows above it. Row 1 needs the singular, and row 0 has a wording of its own
    // because nothing would have been renamed.
    const std::pair<RunClash, std::string> cases[] = {
        {{2, Reason::NameTaken},
         "File 3 of 4, c.txt, would become X0003.txt, a name another file already has. The run "
         "would stop there, after 2 files."},
        {{1, Reason::NameGivenTwice},
         "File 2 of 4, b.txt, would become X0002.txt, a name a file above it would already have "
         "been given. The run would stop there, after 1 file."},
        {{0, Reason::NameTooLong},
         "File 1 of 4, a.txt, would become X0001.txt, a name longer than the 255 bytes a file "
         "system takes. The run would stop there, before any file is renamed."},
        {{3, Reason::NotAPlainName},
         "File 4 of 4, d.txt, would become X/0004.txt, which is not a plain file name. The run "
         "would stop there, after 3 files."},
    };
    for (const auto& [clash, text] : cases)
        EXPECT_EQ(clashText(clash, plan), text);
}

// The check reads the directory the run would rename in, and tells from it whether names
// that differ in case are one there.
TEST(RenameSessionTest, TheCheckReadsTheDirectoryAndItsCaseRule)
{
    struct Backend
    {
        const char* name;
        std::vector<std::string> modes; // of the test file system; none: a plain directory
        bool folds;
    };
    const Backend backends[] = {
        {"a directory of this machine", {}, false},
        {"a file system that folds case", {"--fold-case", "--no-noreplace", "--no-links"}, true},
    };
    for (const Backend& b : backends) {
        SCOPED_TRACE(b.name);
        // Declared ahead of the temporary directory so that it is destroyed after it; the
        // directory has to be removed while its file system is still mounted.
        std::optional<testing::TestFuseMount> mount;
        if (!b.modes.empty()) {
            if (!testing::TestFuseMount::unavailable().empty()) {
                std::cout << "skipped: FUSE: " << testing::TestFuseMount::unavailable() << "\n";
                // Moves on to the next case instead of skipping the test, so the result for the
                // plain directory still counts on a machine without FUSE.
                continue;
            }
            mount.emplace(b.modes);
        }
        TempDir dir(mount ? mount->path() : TempDir::base());
        // The lower-case x0002.txt is the probe: it equals the target X0002.txt only where case
        // folds.
        for (const char* name : {"a.txt", "b.txt", "x0002.txt"})
            ASSERT_TRUE(dir.writeFile(name, name));
        ASSERT_TRUE(dir.makeDir("X0003.txt"));
        std::unique_ptr<FileSystem> fs = makePosixFileSystem();
        // The targets are X0001.txt and X0002.txt. Row 1 clashes with x0002.txt on the folding
        // file system and with nothing on the other. The check renames nothing, so the second
        // session below finds the same files.
        RenameSession session({dir.path(), {"a.txt", "b.txt"}, "X", "0001", "1", std::nullopt},
                              "*");
        EXPECT_EQ(session.check(*fs),
                  b.folds ? std::optional(RunClash{1, RunClash::Reason::NameTaken}) : std::nullopt);
        RenameSession past(
            {dir.path(), {"a.txt", "b.txt", "x0002.txt"}, "X", "0002", "1", std::nullopt}, "*");
        // Where case matters the subdirectory X0003.txt stops the second row; where it folds,
        // the third row's x0002.txt already stops the first.
        EXPECT_EQ(past.check(*fs), (RunClash{b.folds ? 0u : 1u, RunClash::Reason::NameTaken}));
    }
}

// After "rename the files before it": only those are renamed, and the run counts as stopped
// at the row, so the rest stay for another run, numbered on.
TEST(RenameSessionTest, ARunStoppedBeforeARowRenamesOnlyTheRowsAbove)
{
    FakeFileSystem fs = withFiles({"a", "b", "c"});
    RenameSession session(jobOver({"a", "b", "c"}, "X", "1", "1"), "*");
    // Takes a 0-based row and has to be set before the run: 2 lets rows 0 and 1 go ahead.
    session.stopBefore(2);
    session.run(fs, nullptr);
    EXPECT_TRUE(session.outcome().stopped);
    EXPECT_FALSE(session.outcome().failed);
    EXPECT_EQ(session.outcome().renamed, 2u);
    EXPECT_EQ(fs.files[kDir], (std::set<std::string>{"X1", "X2", "c"}));
    EXPECT_EQ(session.rowsLeft(), (std::vector<std::string>{"c"}));
    // The row left over keeps the number it was to have, so a following run from 3 gives "c" the
    // name X3, just as the full run would have.
    EXPECT_EQ(session.nextStartText(), "3");
    // The limit does not shorten the job: the session still counts all three rows.
    EXPECT_EQ(session.rowCount(), 3u);
}

} // namespace
} // namespace quillet
