// Taking runs back: Ctrl+Z after a completed or a stopped run, a put back that meets a file
// changed since, several runs in turn; the start-up's three answers for an interrupted run,
// and a run whose directory is gone or replaced.
#include "platform/prompter.h"
#include "rename/journal.h"
#include "rename/recovery.h"
#include "rename/rename_session.h"
#include "support/dir_snapshot.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/test_fuse_mount.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

using testing::TempDir;
using Tree = std::map<std::string, std::string>;

const ProcessStamp kGoneProcess{0x3ffffff0, 1, ""};

const std::string kCollision =
    "Renaming the file will result in two files with the same name on the same directory.  "
    "Please, change the prefix FILE NAME, STARTING NUMBER or INCREMENT VALUE to avoid TARGET "
    "FILES within the range of SOURCE FILES!";

class RecoveryTest : public ::testing::Test
{
public:
    void SetUp() override { ASSERT_TRUE(m_work.makeDir("files")); }

    // For the next case of a table: an empty directory, no journals, no boxes shown.
    void startAfresh()
    {
        TempDir::removeTree(dir());
        TempDir::removeTree(m_state.file("quillet"));
        ASSERT_TRUE(m_work.makeDir("files"));
        m_prompter.clear();
    }

    std::string dir() const { return m_work.file("files"); }
    std::string file(const std::string& name) const { return dir() + "/" + name; }
    Tree tree() const { return testing::snapshotTree(dir()); }

    void make(const Tree& files)
    {
        for (const auto& [name, content] : files)
            ASSERT_TRUE(write(name, content)) << name;
    }
    bool write(const std::string& name, const std::string& content) const
    {
        const int fd = ::open(file(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, content.data(), content.size()) == ssize_t(content.size());
        return ::close(fd) == 0 && ok;
    }

    RenameJob job(std::vector<std::string> rows, std::string prefix = "N") const
    {
        return RenameJob{dir(), std::move(rows), std::move(prefix), "0001", "1", std::nullopt};
    }

    RenameOutcome run(const RenameJob& j, const std::string& extension = "*")
    {
        RenameSession session(j, extension);
        session.run(*m_fs, &m_journal);
        EXPECT_FALSE(session.journalFailed());
        return session.outcome();
    }

    // F0001 -> F0000, F0002 -> F0001, F0003 -> F0002: each row takes the old name of the
    // row above.
    RenameJob chain() const
    {
        return RenameJob{dir(), {"F0001", "F0002", "F0003"}, "F", "0000", "1", std::nullopt};
    }

    // A journal of a run of `j` whose process died after it had renamed `done` rows (the
    // renames done here by hand, as that run would have).
    std::string interrupted(const RenameJob& j, std::size_t done)
    {
        Journal dead(m_journal.directory(), kGoneProcess);
        struct stat st;
        EXPECT_EQ(::stat(dir().c_str(), &st), 0);
        const std::vector<PlannedRename> plan = planRun(j, "*");
        std::string path;
        EXPECT_TRUE(
            dead.begin(dir(), {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}, plan, path)
                .ok());
        for (std::size_t row = 0; row < done; ++row)
            EXPECT_EQ(::rename(file(plan[row].from).c_str(), file(plan[row].to).c_str()), 0);
        return path;
    }
    std::string interrupted(const std::vector<std::string>& rows, std::size_t done)
    {
        return interrupted(job(rows), done);
    }

    // A row cut between taking `target` and letting go of `source`: the second name of the
    // file (a link) or the empty file that reserved the name.
    void cutInTheMiddle(const std::string& source, const std::string& target, bool link)
    {
        if (link)
            ASSERT_EQ(::link(file(source).c_str(), file(target).c_str()), 0);
        else
            ASSERT_TRUE(write(target, ""));
    }

    // The start-up box says how many rows the directory shows done.
    void expectAskedAfter(std::size_t done, std::size_t rows)
    {
        ASSERT_FALSE(m_prompter.shown().empty());
        const std::string& text = m_prompter.shown().at(0).text;
        EXPECT_NE(text.find(" after " + std::to_string(done) + " of " + std::to_string(rows)),
                  std::string::npos)
            << text;
    }

    // Sets m_putBack to how many files have their old names again.
    bool undo()
    {
        m_putBack = 99;
        return undoLastRun(*m_fs, m_journal, m_prompter, &m_putBack);
    }
    bool recover() { return recoverInterruptedRuns(*m_fs, m_journal, m_prompter); }

    TempDir m_work;
    TempDir m_state;
    std::unique_ptr<FileSystem> m_fs = makePosixFileSystem();
    Journal m_journal{m_state.file("quillet")};
    ScriptedPrompter m_prompter;
    std::size_t m_putBack = 0;
};

TEST_F(RecoveryTest, UndoPutsBackACompletedRunByteExact)
{
    make({{"beach.jpg", "sand"}, {"a\nb", "newline"}, {"notes", "text"}});
    const Tree before = tree();
    ASSERT_FALSE(run(job({"beach.jpg", "a\nb", "notes"})).failed);
    ASSERT_EQ(tree(), (Tree{{"N0001.jpg", "sand"}, {"N0002", "newline"}, {"N0003", "text"}}));

    EXPECT_TRUE(undo());
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(m_putBack, 3u);
    EXPECT_EQ(putBackText(m_putBack), "3 files put back to their old names.");
    ASSERT_EQ(m_prompter.shown().size(), 1u);
    const auto& box = m_prompter.shown()[0];
    EXPECT_EQ(box.title, "Quillet 1.32");
    EXPECT_EQ(box.style, kStyleQuestionYesNo);
    EXPECT_EQ(box.text.substr(0, box.text.find("\ron ")),
              "Put back the 3 files renamed in\r" + dir());

    // An undo is not a run: nothing is left to put back, and there is no redo.
    m_prompter.clear();
    EXPECT_FALSE(undo());
    ASSERT_EQ(m_prompter.shown().size(), 1u);
    EXPECT_EQ(m_prompter.shown()[0].text, "There is no rename run to put back.");
    EXPECT_EQ(m_prompter.shown()[0].style, kStyleExclamationOk);
    EXPECT_EQ(tree(), before);
}

TEST_F(RecoveryTest, NoPutsNothingBack)
{
    make({{"a", "1"}});
    run(job({"a"}));
    const Tree after = tree();
    m_prompter.answerNext(kAnswerNo);
    EXPECT_FALSE(undo());
    EXPECT_EQ(tree(), after);
}

TEST_F(RecoveryTest, UndoAfterAStoppedRunPutsBackTheRowsItRenamed)
{
    make({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"N0003", "in the way"}});
    const Tree before = tree();
    const RenameOutcome stopped = run(job({"a", "b", "c", "d"}));
    ASSERT_TRUE(stopped.failed);
    ASSERT_EQ(stopped.renamed, 2u);
    EXPECT_TRUE(undo());
    EXPECT_EQ(m_prompter.shown()[0].text.substr(0, 29), "Put back the 2 files renamed ");
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(m_putBack, 2u);
}

// A put back meets a file changed since the run: it stops at that row with the message for
// it, puts back nothing above it, overwrites nothing, and the rest can be put back later.
TEST_F(RecoveryTest, UndoStopsAtTheFirstRowChangedSince)
{
    struct Change
    {
        const char* what;
        void (*apply)(const RecoveryTest&);
        std::string message;
        Tree expected;
    };
    const Change changes[] = {
        {"the new name renamed away",
         [](const RecoveryTest& t) {
             ASSERT_EQ(::rename(t.file("N0002").c_str(), t.file("moved").c_str()), 0);
         },
         "No such file or directory.\r\rN0002",
         {{"N0001", "1"}, {"moved", "2"}, {"c", "3"}}},
        {"the renamed file removed",
         [](const RecoveryTest& t) { ASSERT_EQ(::unlink(t.file("N0002").c_str()), 0); },
         "No such file or directory.\r\rN0002",
         {{"N0001", "1"}, {"c", "3"}}},
        {"the old name taken again",
         [](const RecoveryTest& t) { ASSERT_TRUE(t.write("b", "new file")); },
         kCollision,
         {{"N0001", "1"}, {"N0002", "2"}, {"b", "new file"}, {"c", "3"}}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        startAfresh();
        make({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        ASSERT_FALSE(run(job({"a", "b", "c"})).failed);
        change.apply(*this);

        EXPECT_TRUE(undo());
        EXPECT_EQ(tree(), change.expected);
        // Only the row below the changed one is back.
        EXPECT_EQ(m_putBack, 1u);
        EXPECT_EQ(putBackText(m_putBack), "1 file put back to its old name.");
        ASSERT_EQ(m_prompter.shown().size(), 2u);
        EXPECT_EQ(m_prompter.shown()[1].text, change.message);
        EXPECT_EQ(m_prompter.shown()[1].title,
                  change.message == kCollision ? "DISK ERROR" : "Quillet 1.32");

        // The rows above the changed one are still renamed and offered again.
        m_prompter.clear();
        EXPECT_TRUE(undo());
        EXPECT_EQ(m_prompter.shown()[0].text.substr(0, 29), "Put back the 2 files renamed ");
    }
}

TEST_F(RecoveryTest, EachUndoPutsBackTheRunBeforeTheLastOne)
{
    make({{"a", "1"}, {"b", "2"}});
    const Tree original = tree();
    ASSERT_FALSE(run(job({"a", "b"}, "X")).failed);
    const Tree afterFirst = tree();
    ASSERT_FALSE(run(job({"X0001", "X0002"}, "Y")).failed);
    ASSERT_FALSE(run(job({"Y0002"}, "Z")).failed);
    ASSERT_EQ(tree(), (Tree{{"Y0001", "1"}, {"Z0001", "2"}}));

    EXPECT_TRUE(undo());
    EXPECT_EQ(tree(), (Tree{{"Y0001", "1"}, {"Y0002", "2"}}));
    EXPECT_TRUE(undo());
    EXPECT_EQ(tree(), afterFirst);
    EXPECT_TRUE(undo());
    EXPECT_EQ(tree(), original);
    EXPECT_FALSE(undo());
}

TEST_F(RecoveryTest, AnInterruptedPutBackGoesOnWhereItWasCut)
{
    make({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    const Tree before = tree();
    run(job({"a", "b", "c"}));
    // A put back that died after its first row: the journal says it started, not how far.
    const std::string path = m_journal.read().entries.at(0).path;
    m_journal.recordPutBackStart(path, 3);
    ASSERT_EQ(::rename(file("N0003").c_str(), file("c").c_str()), 0);
    EXPECT_TRUE(undo());
    EXPECT_EQ(m_prompter.shown().size(), 1u) << m_prompter.shown().back().text;
    EXPECT_EQ(tree(), before);
}

// The start-up after a run over a..e died with two rows renamed.
TEST_F(RecoveryTest, AnInterruptedRunIsPutBackFinishedOrLeftAsAnswered)
{
    const Tree original = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}};
    struct Answer
    {
        int answer;
        Tree expected;
    } answers[] = {
        {kAnswerPutBack, original},
        {kAnswerFinish,
         {{"N0001", "1"}, {"N0002", "2"}, {"N0003", "3"}, {"N0004", "4"}, {"N0005", "5"}}},
        {kAnswerLeave, {{"N0001", "1"}, {"N0002", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.answer);
        startAfresh();
        make(original);
        interrupted({"a", "b", "c", "d", "e"}, 2);

        m_prompter.answerNext(a.answer);
        recover();
        EXPECT_EQ(tree(), a.expected);
        ASSERT_EQ(m_prompter.shown().size(), 1u);
        const auto& box = m_prompter.shown()[0];
        EXPECT_EQ(box.title, "Quillet 1.32");
        EXPECT_EQ(box.style, kStyleQuestionPutBackFinishLeave);
        EXPECT_EQ(box.text.substr(0, box.text.find("\rwas")), "A rename run in\r" + dir());
        EXPECT_NE(box.text.find(" after 2 of 5 files had been renamed."), std::string::npos)
            << box.text;

        // Asked once.
        m_prompter.clear();
        EXPECT_FALSE(recover());
        EXPECT_TRUE(m_prompter.shown().empty());
        // What was left or finished is an ended run that Ctrl+Z puts back.
        if (a.answer != kAnswerPutBack) {
            EXPECT_TRUE(undo());
            EXPECT_EQ(tree(), original);
        }
    }
}

// A row cut between taking its new name and letting go of its old one: after the link of
// the fallback the file has both names; after a reservation the new name holds an empty file
// the run made. Neither stays. In a chain, the row cut in the middle takes the old name of
// the row above: the file there is its second name or its reservation, and the row above is
// done. Each case: the run, the row cut, how, the answer, the directory afterwards.
TEST_F(RecoveryTest, ARowCutInTheMiddleIsTidiedFirst)
{
    const Tree plain = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
    const Tree chained = {{"F0001", "1"}, {"F0002", "2"}, {"F0003", "3"}};
    const Tree chainFinished = {{"F0000", "1"}, {"F0001", "2"}, {"F0002", "3"}};
    enum Cut
    {
        Link,
        Reservation,
    };
    struct Case
    {
        const char* what;
        bool chain; // F0001 -> F0000 done, F0002 -> F0001 cut; else a, b, c with a done
        Cut cut;
        int answer;
        Tree expected;
    } cases[] = {
        {"link, put back", false, Link, kAnswerPutBack, plain},
        {"link, leave", false, Link, kAnswerLeave, {{"N0001", "1"}, {"N0002", "2"}, {"c", "3"}}},
        {"reservation, put back", false, Reservation, kAnswerPutBack, plain},
        {"reservation, leave",
         false,
         Reservation,
         kAnswerLeave,
         {{"N0001", "1"}, {"b", "2"}, {"c", "3"}}},
        {"chain, link, put back", true, Link, kAnswerPutBack, chained},
        {"chain, link, finish", true, Link, kAnswerFinish, chainFinished},
        {"chain, reservation, put back", true, Reservation, kAnswerPutBack, chained},
        {"chain, reservation, finish", true, Reservation, kAnswerFinish, chainFinished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        make(c.chain ? chained : plain);
        interrupted(c.chain ? chain() : job({"a", "b", "c"}), 1);
        if (c.chain)
            cutInTheMiddle("F0002", "F0001", c.cut == Link);
        else
            cutInTheMiddle("b", "N0002", c.cut == Link);
        m_prompter.answerNext(c.answer);
        recover();
        // A row cut after its link counts as renamed: its new name holds the file.
        expectAskedAfter(c.cut == Link ? 2 : 1, 3);
        EXPECT_EQ(tree(), c.expected);
    }
}

// An empty file at the new name of the row a run stopped in is the run's reservation only
// when the run can have made it: a regular file with no other name, stamped no earlier than
// the run's start. A user's own empty file there (which is what stopped the run) stays,
// whatever is answered. Each case: the run over a, b, c cut after a; what is at N0002.
TEST_F(RecoveryTest, AnEmptyFileAtANewNameGoesOnlyWhenTheRunMadeIt)
{
    enum class Made
    {
        ByTheRunAtOnce,  // as the reservation of the first rows, right after the journal
        BeforeTheRun,    // the user's, older than the journal
        WithASecondName, // the user's, made since, also linked outside the directory
    };
    struct Case
    {
        const char* what;
        Made made;
        int answer;
        Tree expected;
    } cases[] = {
        {"the run's reservation, put back",
         Made::ByTheRunAtOnce,
         kAnswerPutBack,
         {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"the run's reservation, finish",
         Made::ByTheRunAtOnce,
         kAnswerFinish,
         {{"N0001", "1"}, {"N0002", "2"}, {"N0003", "3"}}},
        {"older than the run, put back",
         Made::BeforeTheRun,
         kAnswerPutBack,
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"N0002", ""}}},
        {"older than the run, finish",
         Made::BeforeTheRun,
         kAnswerFinish,
         {{"N0001", "1"}, {"b", "2"}, {"c", "3"}, {"N0002", ""}}},
        {"older than the run, leave",
         Made::BeforeTheRun,
         kAnswerLeave,
         {{"N0001", "1"}, {"b", "2"}, {"c", "3"}, {"N0002", ""}}},
        {"with a second name, put back",
         Made::WithASecondName,
         kAnswerPutBack,
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"N0002", ""}}},
        {"with a second name, leave",
         Made::WithASecondName,
         kAnswerLeave,
         {{"N0001", "1"}, {"b", "2"}, {"c", "3"}, {"N0002", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        ::unlink(m_work.file("second name").c_str());
        make({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        if (c.made == Made::BeforeTheRun) {
            ASSERT_TRUE(write("N0002", ""));
        }
        interrupted({"a", "b", "c"}, 1);
        if (c.made != Made::BeforeTheRun) {
            ASSERT_TRUE(write("N0002", ""));
        }
        if (c.made == Made::WithASecondName) {
            ASSERT_EQ(::link(file("N0002").c_str(), m_work.file("second name").c_str()), 0);
        }
        m_prompter.answerNext(c.answer);
        recover();
        expectAskedAfter(1, 3);
        EXPECT_EQ(tree(), c.expected);
    }
}

// A target that was the source of a row above (freed when that row was renamed) is told
// apart from one that was in the way: the progress read off the disk is the true one.
TEST_F(RecoveryTest, ProgressIsReadRightThroughAChainOfNames)
{
    for (std::size_t done = 0; done <= 3; ++done) {
        SCOPED_TRACE(done);
        startAfresh();
        const Tree original = {{"F0001", "1"}, {"F0002", "2"}, {"F0003", "3"}};
        make(original);
        interrupted(chain(), done);
        m_prompter.answerNext(kAnswerPutBack);
        recover();
        expectAskedAfter(done, 3);
        EXPECT_EQ(tree(), original);
    }
}

// A change of case goes through a temporary name of the run's process: a run cut between its
// two steps has the file there. Only the row the run stopped in can be that row, and only one
// such name can be its file; the start-up gives it its old name back first, and the lists are
// read again even when no row is renamed. Each row: the rows renamed, what else is done to
// the directory, the answer, the directory afterwards.
TEST_F(RecoveryTest, AFileUnderTheRunsTemporaryNameGoesBackToTheRowItWasCutIn)
{
    const std::string temporary = caseChangeTemporaryPrefix(kGoneProcess.pid);
    struct Case
    {
        const char* what;
        std::size_t done;
        std::vector<std::pair<std::string, std::string>> renames; // by hand, after the rows
        std::vector<std::string> removed;
        Tree added;
        int answer;
        std::size_t asked; // the rows the box counts renamed
        Tree expected;
    };
    const Case cases[] = {
        {"cut in the third row",
         2,
         {{"c", temporary + "0"}},
         {},
         {},
         kAnswerLeave,
         2,
         {{"N0001", "1"}, {"N0002", "2"}, {"c", "3"}}},
        {"cut in the first row",
         0,
         {{"a", temporary + "0"}},
         {},
         {},
         kAnswerLeave,
         0,
         {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        // The first row has neither name either, but the run went on past it.
        {"cut in the third row, the first renamed file taken away since",
         2,
         {{"c", temporary + "0"}},
         {"N0001"},
         {},
         kAnswerPutBack,
         2,
         {{"b", "2"}, {"c", "3"}}},
        // Nothing is guessed: the row counts as renamed, as one whose file was taken away.
        {"two temporary names of the process",
         2,
         {{"c", temporary + "0"}},
         {},
         {{temporary + "9", "older"}},
         kAnswerLeave,
         3,
         {{"N0001", "1"}, {"N0002", "2"}, {temporary + "0", "3"}, {temporary + "9", "older"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        make({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        interrupted({"a", "b", "c"}, c.done);
        for (const auto& [from, to] : c.renames)
            ASSERT_EQ(::rename(file(from).c_str(), file(to).c_str()), 0);
        for (const std::string& name : c.removed)
            ASSERT_EQ(::unlink(file(name).c_str()), 0);
        make(c.added);
        m_prompter.answerNext(c.answer);
        EXPECT_TRUE(recover());
        expectAskedAfter(c.asked, 3);
        EXPECT_EQ(tree(), c.expected);
    }
}

TEST_F(RecoveryTest, ARunWhoseDirectoryIsGoneOrReplacedIsReportedAndNothingTouched)
{
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "gone");
        TempDir::removeTree(m_state.file("quillet"));
        m_prompter.clear();
        make({{"a", "1"}, {"b", "2"}});
        interrupted({"a", "b"}, 1);
        ASSERT_EQ(::rename(dir().c_str(), m_work.file("moved").c_str()), 0);
        if (replaced) {
            ASSERT_TRUE(m_work.makeDir("files"));
            make({{"N0001", "another"}, {"b", "file"}});
        }
        const Tree moved = testing::snapshotTree(m_work.path());
        m_prompter.answerNext(kAnswerPutBack);
        recover();
        ASSERT_EQ(m_prompter.shown().size(), 1u);
        EXPECT_EQ(m_prompter.shown()[0].text,
                  "The directory of an interrupted rename run\r" + dir() + "\r" +
                      (replaced ? "now names another directory" : "no longer exists") +
                      ". Nothing was changed.");
        EXPECT_EQ(testing::snapshotTree(m_work.path()), moved);
        // Closed: asked once.
        m_prompter.clear();
        recover();
        EXPECT_TRUE(m_prompter.shown().empty());
        TempDir::removeTree(m_work.file("moved"));
        TempDir::removeTree(dir());
        ASSERT_TRUE(m_work.makeDir("files"));
    }
}

TEST_F(RecoveryTest, ARunOfAProcessStillRunningIsNotAsked)
{
    make({{"a", "1"}, {"b", "2"}});
    // This process: as if another window of the program were in the middle of a run.
    Journal live(m_journal.directory());
    struct stat st;
    ASSERT_EQ(::stat(dir().c_str(), &st), 0);
    std::string path;
    ASSERT_TRUE(live.begin(dir(), {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)},
                           {{"a", "N0001"}, {"b", "N0002"}}, path)
                    .ok());
    EXPECT_FALSE(recover());
    EXPECT_TRUE(m_prompter.shown().empty());
}

// A chain of names, P00002 .. P00041 renamed from P00001 on (each new name the old name of
// the next row), put back by a process that died in the middle: its last rows back, the row it
// was cut in perhaps under both names, or its name reserved. The next start offers the rest,
// and Ctrl+Z goes on from there too; either way every file gets its old name, and the end
// record says how many rows are still renamed. Each case: how the row it was cut in stands,
// who finishes it, the rows the box says were put back.
TEST_F(RecoveryTest, APutBackCutShortIsOfferedAndGoesOnWhereItWasCutInAChainOfNames)
{
    enum class Cut
    {
        BetweenRows,
        WithBothNames,
        WithAReservation,
    };
    enum class By
    {
        StartUp,
        Undo,
        LeftThenUndo,
    };
    struct Case
    {
        const char* what;
        Cut cut;
        By by;
        std::size_t shownBack;
    } cases[] = {
        {"between rows, at start-up", Cut::BetweenRows, By::StartUp, 13},
        {"between rows, by Ctrl+Z", Cut::BetweenRows, By::Undo, 13},
        {"between rows, left at start-up, then Ctrl+Z", Cut::BetweenRows, By::LeftThenUndo, 13},
        {"with both names, at start-up", Cut::WithBothNames, By::StartUp, 14},
        {"with both names, by Ctrl+Z", Cut::WithBothNames, By::Undo, 14},
        {"with a reservation, at start-up", Cut::WithAReservation, By::StartUp, 13},
        {"with a reservation, by Ctrl+Z", Cut::WithAReservation, By::Undo, 13},
    };
    constexpr std::size_t kRows = 40;
    constexpr std::size_t kBack = 13;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        std::vector<std::string> rows;
        Tree original;
        for (std::size_t i = 0; i < kRows; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "P%05zu", i + 2);
            rows.push_back(name);
            original[name] = "file " + std::to_string(i);
        }
        make(original);
        const RenameJob j{dir(), rows, "P", "00001", "1", std::nullopt};
        ASSERT_EQ(run(j).renamed, kRows);
        const std::vector<PlannedRename> plan = planRun(j, "*");
        ASSERT_EQ(plan[1].to, plan[0].from);
        const std::string path = m_journal.read().entries.at(0).path;

        // The put back of a process now gone: rows 39 .. 27 back, row 26 cut.
        Journal dead(m_journal.directory(), kGoneProcess);
        ASSERT_TRUE(dead.recordPutBackStart(path, kRows).ok());
        for (std::size_t row = kRows; row > kRows - kBack; --row)
            ASSERT_EQ(::rename(file(plan[row - 1].to).c_str(), file(plan[row - 1].from).c_str()),
                      0);
        const PlannedRename& cutRow = plan[kRows - kBack - 1];
        if (c.cut != Cut::BetweenRows) {
            cutInTheMiddle(cutRow.to, cutRow.from, c.cut == Cut::WithBothNames);
        }

        if (c.by == By::Undo) {
            m_prompter.answerNext(kAnswerYes);
            EXPECT_TRUE(undo());
            ASSERT_EQ(m_prompter.shown().size(), 1u) << m_prompter.shown().back().text;
            EXPECT_NE(m_prompter.shown()[0].text.find(
                          "Put back the " + std::to_string(kRows - c.shownBack) + " files"),
                      std::string::npos)
                << m_prompter.shown()[0].text;
        } else {
            m_prompter.answerNext(c.by == By::StartUp ? kAnswerYes : kAnswerNo);
            EXPECT_TRUE(recover());
            ASSERT_EQ(m_prompter.shown().size(), 1u);
            EXPECT_EQ(m_prompter.shown()[0].style, kStyleQuestionYesNo);
            EXPECT_NE(m_prompter.shown()[0].text.find(" interrupted after " +
                                                      std::to_string(c.shownBack) + " of " +
                                                      std::to_string(kRows) + " files"),
                      std::string::npos)
                << m_prompter.shown()[0].text;
            if (c.by == By::LeftThenUndo) {
                // Left: no file under two names, none reserved, the rest still renamed.
                const Journal::Contents left = m_journal.read();
                ASSERT_EQ(left.entries.size(), 1u);
                EXPECT_FALSE(left.entries[0].putBackInterrupted);
                EXPECT_EQ(left.entries[0].doneRows(), kRows - kBack);
                EXPECT_EQ(tree().size(), kRows);
                m_prompter.clear();
                m_prompter.answerNext(kAnswerYes);
                EXPECT_TRUE(undo());
            }
        }
        EXPECT_EQ(tree(), original);
        const Journal::Contents after = m_journal.read();
        ASSERT_EQ(after.entries.size(), 1u);
        EXPECT_FALSE(after.entries[0].putBackInterrupted);
        EXPECT_EQ(after.entries[0].doneRows(), 0u);
        // Nothing left to offer, nothing left to put back.
        m_prompter.clear();
        EXPECT_FALSE(recover());
        EXPECT_TRUE(m_prompter.shown().empty());
    }
}

// Undo puts back only the files the run renamed: a new name that holds another file since
// (the user removed the renamed one and put another there) keeps it, and the box says which
// rows were skipped. The same for the put back of the start-up box.
TEST_F(RecoveryTest, APutBackRenamesOnlyTheFilesTheRunRenamed)
{
    for (const bool atStartUp : {false, true}) {
        SCOPED_TRACE(atStartUp ? "start-up" : "Ctrl+Z");
        startAfresh();
        make({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        if (atStartUp) {
            // A run that died once it had renamed every row, its journal naming each file.
            std::vector<PlannedRename> plan = planRun(job({"a", "b", "c"}), "*");
            struct stat st;
            for (PlannedRename& row : plan) {
                ASSERT_EQ(::stat(file(row.from).c_str(), &st), 0);
                row.inode = st.st_ino;
            }
            ASSERT_EQ(::stat(dir().c_str(), &st), 0);
            Journal dead(m_journal.directory(), kGoneProcess);
            std::string path;
            ASSERT_TRUE(
                dead.begin(dir(), {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}, plan, path)
                    .ok());
            for (const PlannedRename& row : plan)
                ASSERT_EQ(::rename(file(row.from).c_str(), file(row.to).c_str()), 0);
        } else {
            run(job({"a", "b", "c"}));
        }
        // Saved over by another program: a new file under the name.
        ASSERT_TRUE(write("saved", "another"));
        ASSERT_EQ(::rename(file("saved").c_str(), file("N0002").c_str()), 0);
        m_prompter.answerNext(atStartUp ? kAnswerPutBack : kAnswerYes);
        if (atStartUp) {
            EXPECT_TRUE(recover());
        } else {
            EXPECT_TRUE(undo());
        }
        EXPECT_EQ(tree(), (Tree{{"a", "1"}, {"N0002", "another"}, {"c", "3"}}));
        ASSERT_EQ(m_prompter.shown().size(), 2u);
        EXPECT_EQ(m_prompter.shown()[1].text,
                  "1 file was not put back: the name the run gave it holds another file now, "
                  "which keeps it.\r\rN0002");
        EXPECT_EQ(m_journal.read().entries.at(0).doneRows(), 0u);
    }
}

// A put back the start-up box starts is journaled as Ctrl+Z's is: one cut short is found.
TEST_F(RecoveryTest, APutBackFromTheStartUpBoxIsJournaledWithItsRows)
{
    make({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    interrupted({"a", "b", "c"}, 2);
    m_prompter.answerNext(kAnswerPutBack);
    EXPECT_TRUE(recover());
    EXPECT_EQ(tree(), (Tree{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    std::string bytes;
    {
        const int fd = ::open(m_journal.read().entries.at(0).path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        ASSERT_GT(n, 0);
        bytes.assign(buf, std::size_t(n));
    }
    EXPECT_NE(bytes.find("\nputback-start 2 " + std::to_string(::getpid()) + " "),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("\nputback 0 "), std::string::npos) << bytes;
}

// One journal, one actor: while another process holds a journal (it runs, or recovers it), it
// is not offered, and nothing of its directory is touched; once it is let go it is.
TEST_F(RecoveryTest, AJournalAnotherProcessHoldsIsNotOffered)
{
    make({{"a", "1"}, {"b", "2"}});
    const std::string path = interrupted({"a", "b"}, 1);
    const Tree cut = tree();
    {
        // A lock of its own, as another process's would be.
        Journal other(m_journal.directory(), kGoneProcess);
        const std::unique_ptr<JournalLock> held = other.lock(path);
        ASSERT_TRUE(held);
        EXPECT_FALSE(m_journal.lock(path));
        m_prompter.answerNext(kAnswerPutBack);
        EXPECT_FALSE(recover());
        EXPECT_TRUE(m_prompter.shown().empty()) << m_prompter.shown().at(0).text;
        EXPECT_EQ(tree(), cut);
    }
    m_prompter.clear();
    m_prompter.answerNext(kAnswerPutBack);
    EXPECT_TRUE(recover());
    expectAskedAfter(1, 2);
    EXPECT_EQ(tree(), (Tree{{"a", "1"}, {"b", "2"}}));
}

// A prompter that, while its first box is up, lets another instance of the program start and
// recover with its own answers, as a second window would.
class InterleavingPrompter : public ScriptedPrompter
{
public:
    std::function<void()> whileShown;

    std::optional<int> show(const std::string& title, const std::string& text, int style) override
    {
        if (whileShown) {
            const std::function<void()> other = std::move(whileShown);
            whileShown = nullptr;
            other();
        }
        return ScriptedPrompter::show(title, text, style);
    }
};

// Two instances started while one interrupted journal exists: the second starts while the
// first one's box is up. It is not offered the journal; the first one's answer is carried out
// whole and the journal stays whole, so the run can be put back.
TEST_F(RecoveryTest, TwoInstancesNeverRecoverOneJournalBothWays)
{
    make({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    interrupted({"a", "b", "c"}, 1);
    InterleavingPrompter first;
    ScriptedPrompter second;
    second.answerNext(kAnswerFinish);
    Journal secondJournal(m_journal.directory());
    first.whileShown = [&] { recoverInterruptedRuns(*m_fs, secondJournal, second); };
    first.answerNext(kAnswerPutBack);
    EXPECT_TRUE(recoverInterruptedRuns(*m_fs, m_journal, first));
    EXPECT_TRUE(second.shown().empty()) << second.shown().at(0).text;
    EXPECT_EQ(tree(), (Tree{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    const Journal::Contents contents = m_journal.read();
    EXPECT_TRUE(contents.damaged.empty()) << contents.damaged.at(0).reason;
    ASSERT_EQ(contents.entries.size(), 1u);
    EXPECT_EQ(contents.entries[0].doneRows(), 0u);
}

// Two instances renaming the same files in one directory at once, each with its own journal
// lock: each stops at its first failure (the file the other took), no file is lost or under
// two names, and each journal can then be put back.
TEST_F(RecoveryTest, TwoInstancesRenamingInOneDirectoryAtOnceLoseNothing)
{
    Tree original;
    std::vector<std::string> rows;
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        rows.push_back(name);
        original[name] = std::to_string(i);
    }
    make(original);
    RenameOutcome first, second;
    Journal otherJournal(m_journal.directory());
    std::thread other([&] {
        RenameSession session(job(rows, "M"), "*");
        session.run(*m_fs, &otherJournal);
        second = session.outcome();
    });
    {
        RenameSession session(job(rows, "N"), "*");
        session.run(*m_fs, &m_journal);
        first = session.outcome();
    }
    other.join();
    const Tree now = tree();
    ASSERT_EQ(now.size(), original.size());
    std::multiset<std::string> before, after;
    for (const auto& [name, content] : original)
        before.insert(content);
    for (const auto& [name, content] : now)
        after.insert(content);
    EXPECT_EQ(after, before);
    EXPECT_LE(first.renamed + second.renamed, rows.size());
    for (const RenameOutcome* o : {&first, &second})
        EXPECT_TRUE(o->renamed == rows.size() || o->failed) << o->renamed;
    // Both put back, newest first: every name as before.
    m_prompter.answerNext(kAnswerYes);
    m_prompter.answerNext(kAnswerYes);
    undo();
    undo();
    EXPECT_EQ(tree(), original);
}

// A FIFO, a symbolic link or a directory named like a journal, or a journal of another user,
// is never read (a FIFO would hang the start for good): it is reported in one box, once, and
// left alone, while the user's own journals are recovered as ever.
TEST_F(RecoveryTest, WhatIsNoJournalOfTheUsersOwnIsReportedOnceAndLeftAlone)
{
    make({{"a", "1"}, {"b", "2"}});
    const std::string own = interrupted({"a", "b"}, 1);
    const std::string state = m_journal.directory();
    const std::string fifo = state + "/run-00000000000000000001-1.journal";
    const std::string link = state + "/run-00000000000000000002-1.journal";
    const std::string folder = state + "/run-00000000000000000003-1.journal";
    const std::string foreign = state + "/run-00000000000000000004-1.journal";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    {
        // A whole journal of another user whose put back would rename here.
        Journal theirs(state, kGoneProcess);
        struct stat st;
        ASSERT_EQ(::stat(dir().c_str(), &st), 0);
        std::string path;
        ASSERT_TRUE(theirs
                        .begin(dir(), {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)},
                               {{"b", "evil"}}, path)
                        .ok());
        ASSERT_EQ(::rename(path.c_str(), foreign.c_str()), 0);
        if (::geteuid() != 0)
            GTEST_SKIP() << "a file of another user needs root to be made";
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    // A start that hangs is a failed test, not a hung suite.
    ::alarm(20);
    m_prompter.answerNext(std::nullopt);
    m_prompter.answerNext(kAnswerPutBack);
    EXPECT_TRUE(recover());
    ::alarm(0);
    ASSERT_EQ(m_prompter.shown().size(), 2u);
    const std::string& told = m_prompter.shown()[0].text;
    for (const std::string& path : {fifo, link, folder})
        EXPECT_NE(told.find(path + " (it is not a regular file)"), std::string::npos) << told;
    EXPECT_NE(told.find(foreign + " (it belongs to another user)"), std::string::npos) << told;
    EXPECT_NE(m_prompter.shown()[1].text.find(" after 1 of 2 files"), std::string::npos);
    EXPECT_EQ(tree(), (Tree{{"a", "1"}, {"b", "2"}}));
    // Left where they are, and not told again.
    struct stat st;
    EXPECT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_EQ(::lstat(foreign.c_str(), &st), 0);
    m_prompter.clear();
    EXPECT_FALSE(recover());
    EXPECT_TRUE(m_prompter.shown().empty()) << m_prompter.shown().at(0).text;
}

// A state directory another user may write in (0777), or that belongs to another user, may hold
// journals anyone wrote: the start says so in one box and renames nothing, Ctrl+Z puts nothing
// back, and a run is refused before its first rename.
TEST_F(RecoveryTest, AStateDirectoryOthersCanWriteIsNeverActedOn)
{
    make({{"a", "1"}, {"b", "2"}});
    interrupted({"a", "b"}, 1);
    const Tree cut = tree();
    const std::string state = m_journal.directory();
    struct Case
    {
        const char* what;
        mode_t mode;
        bool otherOwner;
        const char* why;
    } cases[] = {
        {"0777", 0777, false, "can be written by other users"},
        {"0770", 0770, false, "can be written by other users"},
        {"another user's", 0700, true, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && ::geteuid() != 0)
            continue;
        ASSERT_EQ(::chmod(state.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(state.c_str(), 65534, 65534), 0);
        }
        m_prompter.clear();
        m_prompter.answerNext(kAnswerPutBack);
        EXPECT_FALSE(recover());
        ASSERT_EQ(m_prompter.shown().size(), 1u);
        EXPECT_EQ(m_prompter.shown()[0].text, "The directory of the rename journals\r" + state +
                                                  "\r" + c.why +
                                                  ", so its journals were not used and no file "
                                                  "was renamed.");
        m_prompter.clear();
        m_prompter.answerNext(kAnswerYes);
        EXPECT_FALSE(undo());
        EXPECT_EQ(m_prompter.shown().size(), 1u);
        RenameSession session(job({"b"}, "Z"), "*");
        session.run(*m_fs, &m_journal);
        EXPECT_TRUE(session.journalFailed());
        EXPECT_EQ(session.journalErrno(), EPERM);
        EXPECT_EQ(tree(), cut);
        ASSERT_EQ(::chown(state.c_str(), ::geteuid(), ::getegid()), 0);
    }
    ASSERT_EQ(::chmod(state.c_str(), 0700), 0);
    m_prompter.clear();
    m_prompter.answerNext(kAnswerPutBack);
    EXPECT_TRUE(recover());
    EXPECT_EQ(tree(), (Tree{{"a", "1"}, {"b", "2"}}));
}

// What the start-up looks for while the splash is up agrees with what the question then
// finds: with nothing found ahead the question is never asked, so anything it would have
// asked about must be found ahead.
TEST_F(RecoveryTest, WhatIsLookedForAheadIsWhatTheStartUpAsksAbout)
{
    struct Case
    {
        const char* name;
        std::function<void()> make;
        bool found;
    };
    const Case cases[] = {
        {"no journal", [] {}, false},
        {"a run that ended",
         [&] {
             run(job({"a", "b"}));
         },
         false},
        {"a run that was interrupted",
         [&] {
             interrupted({"a", "b"}, 1);
         },
         true},
        {"a run of a process still running",
         [&] {
             Journal live(m_journal.directory());
             struct stat st;
             ASSERT_EQ(::stat(dir().c_str(), &st), 0);
             std::string path;
             ASSERT_TRUE(live.begin(dir(), {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)},
                                    {{"a", "N0001"}, {"b", "N0002"}}, path)
                             .ok());
         },
         false},
        {"a damaged journal",
         [&] {
             const std::string path = interrupted({"a", "b"}, 0);
             const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "QJ", 2), 2);
             ::close(fd);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        make({{"a", "1"}, {"b", "2"}});
        c.make();
        EXPECT_EQ(hasInterruptedRuns(m_journal), c.found);
        // Looking ahead changes nothing: the question still finds what it found before.
        recover();
        EXPECT_EQ(!m_prompter.shown().empty(), c.found);
    }
}

// On a file system that folds case (FAT on a memory card), a row that changes only the case of
// a name finds its file under both spellings. That is one name, not a file cut in the middle
// with two: the start-up must take neither away, and tells done from not done by the spelling
// the directory holds. A run cut between the two steps of such a row (its file under a
// temporary name, the new name perhaps reserved by an empty file) gets the file back under its
// old name first. Each mode is asked the three answers, after two of three rows and in the
// third; the finished run is then put back.
TEST(RecoveryOnFoldedCase, ARowThatOnlyChangesCaseIsOneNameUnderTwoSpellings)
{
    if (const std::string why = testing::TestFuseMount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    const std::vector<std::string> oldNames = {"img_0001.jpg", "img_0002.jpg", "img_0003.jpg"};
    const std::vector<std::vector<std::string>> modes = {
        {"--fold-case"},                                 // as a folding ext4
        {"--fold-case", "--no-noreplace", "--no-links"}, // as FAT through FUSE
    };
    const std::pair<int, Tree> answers[] = {
        {kAnswerPutBack, {{"img_0001.jpg", "1"}, {"img_0002.jpg", "2"}, {"img_0003.jpg", "3"}}},
        {kAnswerFinish, {{"IMG_0001.jpg", "1"}, {"IMG_0002.jpg", "2"}, {"IMG_0003.jpg", "3"}}},
        {kAnswerLeave, {{"IMG_0001.jpg", "1"}, {"IMG_0002.jpg", "2"}, {"img_0003.jpg", "3"}}},
    };
    for (const std::vector<std::string>& mode : modes) {
        enum Cut
        {
            AfterTwo,
            InTheThird,
            InTheThirdsReservation,
        };
        for (const Cut cut : {AfterTwo, InTheThird, InTheThirdsReservation}) {
            for (const auto& [answer, expected] : answers) {
                SCOPED_TRACE(mode.size() == 1 ? "folding ext4" : "FAT");
                SCOPED_TRACE(cut == AfterTwo     ? "cut after two rows"
                             : cut == InTheThird ? "cut in the third row"
                                                 : "cut in the third row's reservation");
                SCOPED_TRACE(answer);
                testing::TestFuseMount mount(mode);
                const std::string dir = mount.path();
                for (std::size_t i = 0; i < oldNames.size(); ++i) {
                    const int fd = ::open((dir + "/" + oldNames[i]).c_str(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                    ASSERT_GE(fd, 0);
                    const std::string content = std::to_string(i + 1);
                    ASSERT_EQ(::write(fd, content.data(), content.size()), ssize_t(content.size()));
                    ASSERT_EQ(::close(fd), 0);
                }
                // A run of "IMG_" from 0001, cut after its second row or in its third.
                TempDir state;
                Journal dead(state.file("quillet"), kGoneProcess);
                struct stat st;
                ASSERT_EQ(::stat(dir.c_str(), &st), 0);
                const std::vector<PlannedRename> plan =
                    planRun(RenameJob{dir, oldNames, "IMG_", "0001", "1", std::nullopt}, "*");
                ASSERT_EQ(plan.at(0).to, "IMG_0001.jpg");
                std::string path;
                ASSERT_TRUE(dead.begin(dir, {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)},
                                       plan, path)
                                .ok());
                for (std::size_t row = 0; row < 2; ++row)
                    ASSERT_EQ(::rename((dir + "/" + plan[row].from).c_str(),
                                       (dir + "/" + plan[row].to).c_str()),
                              0);
                if (cut != AfterTwo) {
                    ASSERT_EQ(
                        ::rename((dir + "/" + plan[2].from).c_str(),
                                 (dir + "/" + caseChangeTemporaryPrefix(kGoneProcess.pid) + "0")
                                     .c_str()),
                        0);
                }
                if (cut == InTheThirdsReservation) {
                    const int reserved = ::open((dir + "/" + plan[2].to).c_str(),
                                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                    ASSERT_GE(reserved, 0);
                    ASSERT_EQ(::close(reserved), 0);
                }

                Journal journal(state.file("quillet"));
                ScriptedPrompter prompter;
                prompter.answerNext(answer);
                const std::unique_ptr<FileSystem> fs = makePosixFileSystem();
                recoverInterruptedRuns(*fs, journal, prompter);
                EXPECT_EQ(testing::snapshotTree(dir), expected);
                ASSERT_FALSE(prompter.shown().empty());
                EXPECT_NE(prompter.shown()[0].text.find(" after 2 of 3 files"), std::string::npos)
                    << prompter.shown()[0].text;
                if (answer == kAnswerFinish) {
                    // The finished run is taken back as a whole by Ctrl+Z.
                    ScriptedPrompter undo;
                    EXPECT_TRUE(undoLastRun(*fs, journal, undo));
                    EXPECT_EQ(testing::snapshotTree(dir), answers[0].second);
                }
            }
        }
    }
}

// A directory the user may write but not read: its spellings cannot be listed, and a row that
// only changes case, whose file has a second name elsewhere, must not be taken for a file cut
// with two names (whose old name would be removed: here the file's only name in the
// directory). Two names that are not spellings of one are still two; names outside ASCII may
// be spellings of one on some file systems, and are left as they are.
TEST(RecoveryOnFoldedCase, AnUnreadableDirectoryRemovesNoNameThatMayBeTheOnlyOne)
{
    if (const std::string why = testing::TestFuseMount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    // The directory through a handle that cannot list it, as when it is write-only.
    class Unreadable : public DirectoryHandle
    {
    public:
        explicit Unreadable(std::unique_ptr<DirectoryHandle> inner) : m_inner(std::move(inner)) {}
        DirectoryIdentity identity() const override { return m_inner->identity(); }
        FsStatus renameNoReplace(const std::string& from, const std::string& to) override
        {
            return m_inner->renameNoReplace(from, to);
        }
        FsStatus entryFacts(const std::string& name, EntryFacts& out) override
        {
            return m_inner->entryFacts(name, out);
        }
        FsStatus removeName(const std::string& name, const EntryFacts& expected) override
        {
            return m_inner->removeName(name, expected);
        }
        FsStatus listNames(std::vector<std::string>& out) override
        {
            out.clear();
            return {EACCES, kNoFileErrorCode};
        }

    private:
        std::unique_ptr<DirectoryHandle> m_inner;
    };
    struct Case
    {
        const char* what;
        std::string from, to;
        bool secondAtNewName; // else elsewhere
        bool halfDone;
    };
    const Case cases[] = {
        {"a change of case", "img_0001.jpg", "IMG_0001.jpg", false, false},
        {"a cut with two names", "img_0001.jpg", "N0001.jpg", true, true},
        // Whether a file system folds these is its own matter (this one does not): left.
        {"a change of case outside ASCII", "\xc3\xa9.jpg", "\xc3\x89.jpg", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TestFuseMount mount({"--fold-case"});
        const std::string dir = mount.path();
        testing::TempDir outside(dir);
        const int fd = ::open((dir + "/" + c.from).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::close(fd), 0);
        // The file's second name: elsewhere, or the run's new name when cut in the middle.
        const std::string second = c.secondAtNewName ? dir + "/" + c.to : outside.file("keep.jpg");
        ASSERT_EQ(::link((dir + "/" + c.from).c_str(), second.c_str()), 0);

        JournalEntry entry;
        entry.process = kGoneProcess;
        entry.plan = {{c.from, c.to}};
        FsStatus status;
        Unreadable handle(makePosixFileSystem()->openDirectory(dir, status));
        DiskProgress progress = readProgress(handle, entry);
        EXPECT_EQ(progress.done, 0u);
        EXPECT_EQ(progress.halfDone, c.halfDone);
        ASSERT_TRUE(tidyInterruptedRow(handle, entry, progress).ok());
        struct stat st;
        EXPECT_EQ(::stat((dir + "/" + c.to).c_str(), &st), 0) << "the file has no name left";
    }
}

} // namespace
} // namespace quillet
