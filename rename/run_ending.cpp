/*
 * Turns the outcome of a rename run into its ending, with a box only for a failure.
 */
#include "rename/run_ending.h"

namespace quillet {

RunEnding explainRun(const RenameOutcome& outcome, Prompter& prompter)
{
    RunEnding ending;
    ending.renamed = outcome.renamed;
    if (outcome.stopped)
        ending.end = RunEnd::Stopped;
    if (!outcome.failed)
        return ending;
    // A failure takes precedence: it replaces the Stopped set above.
    ending.error = outcome.error;
    ending.end = showFileError(outcome.error, prompter) == kFileErrorShown ? RunEnd::Explained
                                                                           : RunEnd::Unexplained;
    return ending;
}

} // namespace quillet
