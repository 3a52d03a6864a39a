#pragma once

#include "rename/journal.h"
#include "rename/rename_run.h"
#include "rename/run_ending.h"

#include <string>
#include <vector>

namespace quillet {

class Prompter;

// A run with its journal: the outcome of the renames, or why none was tried.
struct JournaledOutcome
{
    RenameOutcome outcome;
    // The journal could not be written, so nothing was renamed.
    bool journalFailed = false;
    int journalErrno = 0;
    std::string journalPath; // the journal, or what could not be written
};

// The names the run over `job` gives, row by row, computed as the run computes them, before
// it starts: the extension text is fixed for the whole run (the windows take no input while
// a run goes, so the dialog's text cannot change under it).
std::vector<PlannedRename> planRun(const RenameJob& job, const std::string& extensionText);

// Journals the plan (on disk before the first rename), runs it, and records how it ended.
// A journal that cannot be written renames nothing.
JournaledOutcome runJournaled(FileSystem& fs, Journal& journal, const RenameJob& job,
                              const std::string& extensionText, const RunControl& control = {});

// Explains how a journaled run ended: a journal that could not be written in a box of the
// program's own, any other failure as explainRun does.
RunEnding explainJournaledRun(const JournaledOutcome& run, Prompter& prompter);

// The message for a journal that could not be written.
std::string journalFailureText(int sysErrno, const std::string& path);

// What the status line says after a completed run.
std::string runFeedbackText(std::size_t renamed);

} // namespace quillet
