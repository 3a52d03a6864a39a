#pragma once

#include "platform/file_error.h"
#include "platform/file_system.h"
#include "rename/rename_run.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class Journal;
class Prompter;

// What one rename run works on: the rows of the rename list, in order, all inside
// `directory`, and the parameter texts as they stand when the run starts.
struct RenameJob
{
    std::string directory;
    std::vector<std::string> rows;
    std::string prefix;
    std::string startText;
    std::string incrementText;
    // The directory the file list was read from (what FileSystem::listFiles reported). When
    // `directory` names another one by the time the run starts, nothing is renamed.
    std::optional<DirectoryIdentity> listedDirectory;
};

// The names a run over `job` gives, row by row: prefix, number and extension, with
// `extensionText` the rule for every row ("*" keeps each file's own extension).
std::vector<PlannedRename> planRun(const RenameJob& job, std::string_view extensionText);

// The longest file name the file systems of Linux take, in bytes.
inline constexpr std::size_t kMaxNameBytes = 255;

// Where a run is bound to stop, found before anything is renamed.
struct RunClash
{
    enum class Reason
    {
        NameTaken,      // another file has the new name, and no row above moves it away
        NameGivenTwice, // a row above gets the same new name
        NameTooLong,    // longer than kMaxNameBytes
        NotAPlainName,  // would name something else than an entry of the directory
    };
    std::size_t row = 0;
    Reason reason = Reason::NameTaken;

    bool operator==(const RunClash&) const = default;
};

// The first row at which a run of `plan` in a directory holding `names` (every entry, as the
// directory spells them) would stop on its new name; where the directory folds case, names
// that differ only in case are one. The renames are followed in order: a name a row moves
// away is free for the rows below.
std::optional<RunClash> findClash(const std::vector<PlannedRename>& plan,
                                  const std::vector<std::string>& names, bool foldsCase);

// The box's text about `clash`: the row, its old and new name, why, and how far the run would
// come.
std::string clashText(const RunClash& clash, const std::vector<PlannedRename>& plan);

// How a rename run ended, once the user has been told about a failure.
enum class RunEnd
{
    Completed,   // every row renamed
    Explained,   // stopped at a failure a box of the program explained
    Unexplained, // stopped at a failure the program has no message for: `error` is still pending
    Stopped,     // the user stopped it between two rows; nothing to explain
};

struct RunEnding
{
    RunEnd end = RunEnd::Completed;
    PendingError error;
    std::size_t renamed = 0;
};

// Explains the failure that stopped `outcome`, if any, in the file-error box; a failure
// without a message is left pending for the caller, who decides what the user sees.
RunEnding explainRun(const RenameOutcome& outcome, Prompter& prompter);

// One rename run from start to end: the names planned once from the parameters, the journal
// written before the first rename, the rows renamed top to bottom, and what follows from how
// it ended. run() may go on another thread; progress() and requestStop() may be called from
// any thread meanwhile. Everything else belongs to the thread that made the session, and
// reads the outcome only after run() has returned.
class RenameSession
{
public:
    RenameSession(RenameJob job, std::string_view extensionText);

    RenameSession(const RenameSession&) = delete;
    RenameSession& operator=(const RenameSession&) = delete;

    const RenameJob& job() const { return m_job; }
    const std::vector<PlannedRename>& plan() const { return m_plan; }
    // The rows of the rename list the session was made for.
    std::size_t rowCount() const { return m_job.rows.size(); }

    // True when a number the run gives is below zero: the names drop the sign, so such a
    // run would give a name twice. The caller refuses it before it starts.
    bool numbersGoBelowZero() const;

    // Reads the directory and tells where the run is bound to stop, if anywhere. A directory
    // that cannot be read tells nothing: the run then says what is wrong. May go on another
    // thread.
    std::optional<RunClash> check(FileSystem& fs) const;

    // The run renames only the rows above `row`, and counts as stopped there.
    void stopBefore(std::size_t row);

    // Journals the plan (on disk before the first rename) and renames the rows; `journal`
    // may be null, and the run is then not journaled. A journal that cannot be written
    // renames nothing. Called once.
    void run(FileSystem& fs, Journal* journal);

    // The row the run is at (0-based) and its old name: the last row it started.
    struct Progress
    {
        std::size_t row = 0;
        std::string source;
    };
    Progress progress() const;

    // Asks the run to stop before its next row.
    void requestStop() { m_stopRequested = true; }

    // How the renames went (after run()).
    const RenameOutcome& outcome() const { return m_outcome; }
    // The journal could not be written, so nothing was renamed; its errno and path.
    bool journalFailed() const { return m_journalFailed; }
    int journalErrno() const { return m_journalErrno; }
    const std::string& journalPath() const { return m_journalPath; }

    // Tells the user about a failure that stopped the run: a journal that could not be
    // written in a box of the program's own, any other failure as explainRun does.
    RunEnding explain(Prompter& prompter) const;

    // What follows from the ending. The rows not renamed, in their order; the starting number
    // the first of them was to have, so that a second run goes on with the numbering; whether
    // a row renamed now carries a hidden name.
    std::vector<std::string> rowsLeft() const;
    const std::string& nextStartText() const { return m_numberTexts[m_outcome.renamed]; }
    bool gaveHiddenNames() const;

private:
    void recordInodes(DirectoryHandle& dir);

    RenameJob m_job;
    std::vector<PlannedRename> m_plan;
    // The number text of every row, and of the row after the last.
    std::vector<std::string> m_numberTexts;

    mutable std::mutex m_progressMutex;
    Progress m_progress;
    std::atomic<bool> m_stopRequested{false};
    bool m_stopsBefore = false;

    RenameOutcome m_outcome;
    bool m_journalFailed = false;
    int m_journalErrno = 0;
    std::string m_journalPath;
};

// The message for a journal that could not be written.
std::string journalFailureText(int sysErrno, const std::string& path);

// What the status line says after a completed run.
std::string runFeedbackText(std::size_t renamed);

} // namespace quillet
