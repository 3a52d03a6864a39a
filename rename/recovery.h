#pragma once

#include "platform/file_error.h"
#include "platform/file_system.h"
#include "rename/journal.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillet {

class Prompter;

// How far a journaled run had come, read off its directory. The run goes top-down and stops
// at the first failure, so the rows done are a prefix of the plan.
struct DiskProgress
{
    std::size_t done = 0; // rows 0 .. done-1 carry their new names
    // Row `done` was cut between the link and the unlink of the fallback: both its names hold
    // the file. `extra` is what its old name holds.
    bool halfDone = false;
    // Row `done` was cut between reserving its new name and the rename over it: the new name
    // holds the empty file the run made. `extra` is that file.
    bool reservation = false;
    EntryFacts extra;
    // Row `asideRow` (`done`, unless a row above turned out not done) was cut between the two
    // steps of a rename that only changes case: its file is under this temporary name,
    // neither under its old nor under its new one; its new name may be reserved.
    std::string aside;
    std::size_t asideRow = 0;
};

// Reads the progress of `entry`'s plan in `dir`, the directory it renamed in.
DiskProgress readProgress(DirectoryHandle& dir, const JournalEntry& entry);

// Leaves no file under two names and no reservation behind: a half-done row is finished (the
// old name, the extra one, goes), a reservation removed. Only a name that still holds the
// file it was read with is removed.
FsStatus tidyInterruptedRow(DirectoryHandle& dir, const JournalEntry& entry,
                            DiskProgress& progress);

// How a put back or a finish of rows went.
struct RowsOutcome
{
    std::size_t rows = 0; // put back: rows still renamed; finish: rows done in all
    bool failed = false;
    PendingError error;
    // Put back: the new names of rows left as they are, because they hold another file than
    // the one the run renamed (the user put another one there since).
    std::vector<std::string> skipped;
};

// Renames rows done-1 .. 0 back to their old names, last first, with the no-replace rename,
// stopping at the first failure. A row whose new name no longer holds the file the run gave
// it (as far as its inode is known) is skipped, and listed.
RowsOutcome putBackRows(DirectoryHandle& dir, const std::vector<PlannedRename>& plan,
                        std::size_t done);

// Renames rows done .. end to their planned names, stopping at the first failure.
RowsOutcome finishRows(DirectoryHandle& dir, const std::vector<PlannedRename>& plan,
                       std::size_t done);

// At start-up: every journal whose run has no end and whose process is gone is offered to
// the user, newest first (put back, finish, leave), and then closed, so it is asked once; so
// is every put back cut short (put back the rest, or leave). A journal another process holds
// is its own and not offered. A damaged journal is reported and set aside, never followed; a
// state directory that is not the user's own is reported and nothing of it used. True when a
// directory changed.
bool recoverInterruptedRuns(FileSystem& fs, Journal& journal, Prompter& prompter);

// Whether recoverInterruptedRuns would find anything to offer or report: a damaged journal,
// or a run with no end whose process is gone. Read ahead of the question (while the splash
// is up); the question itself reads the journals again, so a run that ended meanwhile is
// never offered.
bool hasInterruptedRuns(const Journal& journal);

// Ctrl+Z: offers to put back the newest run that still has rows renamed, going on from where
// a put back of it was cut. True when something was put back (the lists are then read again);
// `putBack` then holds how many files got their old names again.
bool undoLastRun(FileSystem& fs, Journal& journal, Prompter& prompter,
                 std::size_t* putBack = nullptr);

// What the status line says after a put back of `putBack` files.
std::string putBackText(std::size_t putBack);

// The local date and time a journal's run started, as the boxes show it.
std::string startTimeText(std::int64_t startedNs);

} // namespace quillet
