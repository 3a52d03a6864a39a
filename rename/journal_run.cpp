#include "rename/journal_run.h"

#include "platform/prompter.h"
#include "rename/target_names.h"

#include <cstring>

namespace quillet {

std::vector<PlannedRename> planRun(const RenameJob& job, const std::string& extensionText)
{
    std::vector<PlannedRename> plan;
    plan.reserve(job.rows.size());
    RunState state = RunState::start(job.startText, job.incrementText);
    for (const std::string& source : job.rows) {
        plan.push_back({source, targetName(job.prefix, state.numberText,
                                           targetExtension(source, extensionText))});
        state.advance();
    }
    return plan;
}

JournaledOutcome runJournaled(FileSystem& fs, Journal& journal, const RenameJob& job,
                              const std::string& extensionText, const RunControl& control)
{
    JournaledOutcome run;
    const auto extension = [&extensionText] { return extensionText; };
    if (job.rows.empty())
        return run;

    // The journal records the directory the run will rename in. A directory that cannot be
    // opened, or is not the one listed, renames nothing: the run itself refuses it and says
    // why, and there is nothing to journal.
    FsStatus status;
    const std::unique_ptr<DirectoryHandle> dir = fs.openDirectory(job.directory, status);
    if (!dir || (job.listedDirectory && dir->identity() != *job.listedDirectory)) {
        run.outcome = RunRename(fs, job, extension, control);
        return run;
    }
    const std::vector<PlannedRename> plan = planRun(job, extensionText);
    status = journal.begin(job.directory, dir->identity(), plan, run.journalPath);
    if (!status.ok()) {
        run.journalFailed = true;
        run.journalErrno = status.sysErrno;
        return run;
    }
    // The run gives exactly the names the journal plans: it takes them from the plan. It
    // opens the path again; should it name another directory by then, the run refuses it
    // rather than rename where the journal does not say.
    run.outcome = runPlannedRename(fs, job.directory, dir->identity(), plan, control);
    JournalEnd end;
    end.done = run.outcome.renamed;
    end.stopped = run.outcome.stopped;
    if (run.outcome.failed) {
        end.code = run.outcome.error.code;
        end.sysErrno = run.outcome.error.sysErrno;
    }
    // An end that cannot be recorded leaves a journal that looks interrupted: the next start
    // reads the directory to see how far the run came, which is what it would say anyway.
    journal.recordEnd(run.journalPath, end);
    return run;
}

std::string journalFailureText(int sysErrno, const std::string& path)
{
    return "The journal of the run could not be written, so no file was renamed.\r\r" +
           std::string(sysErrno != 0 ? std::strerror(sysErrno) : "Unknown error") + ".\r" + path;
}

RunEnding explainJournaledRun(const JournaledOutcome& run, Prompter& prompter)
{
    if (!run.journalFailed)
        return explainRun(run.outcome, prompter);
    prompter.show(kProgramTitle, journalFailureText(run.journalErrno, run.journalPath),
                  kStyleExclamationOk);
    RunEnding ending;
    ending.end = RunEnd::Explained;
    ending.error = {kNoFileErrorCode, run.journalErrno, run.journalPath};
    return ending;
}

std::string runFeedbackText(std::size_t renamed)
{
    return std::to_string(renamed) + (renamed == 1 ? " file" : " files") +
           " renamed.  Press Ctrl+Z to put " + (renamed == 1 ? "it" : "them") + " back.";
}

} // namespace quillet
