#pragma once

#include "platform/file_error.h"
#include "rename/rename_run.h"

namespace quillet {

class Prompter;

// How a rename run ended, once the user has been told about a failure.
enum class RunEnd
{
    Completed,   // every row renamed
    Explained,   // stopped at a failure the file-error box explained
    Unexplained, // stopped at a failure the box has no message for: `error` is still pending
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

} // namespace quillet
