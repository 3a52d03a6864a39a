#include "rename/rename_session.h"

#include "platform/prompter.h"
#include "rename/journal.h"
#include "rename/target_names.h"

#include <cstring>
#include <memory>

namespace quillet {

namespace {

// The plan, and the number text of every row and of the row after the last, in one pass.
void planRows(const RenameJob& job, std::string_view extensionText,
              std::vector<PlannedRename>& plan, std::vector<std::string>* numberTexts)
{
    plan.reserve(job.rows.size());
    if (numberTexts)
        numberTexts->reserve(job.rows.size() + 1);
    RunState state = RunState::start(job.startText, job.incrementText);
    for (const std::string& source : job.rows) {
        plan.push_back({source, targetName(job.prefix, state.numberText,
                                           targetExtension(source, extensionText))});
        if (numberTexts)
            numberTexts->push_back(state.numberText);
        state.advance();
    }
    if (numberTexts)
        numberTexts->push_back(std::move(state.numberText));
}

} // namespace

std::vector<PlannedRename> planRun(const RenameJob& job, std::string_view extensionText)
{
    std::vector<PlannedRename> plan;
    planRows(job, extensionText, plan, nullptr);
    return plan;
}

RunEnding explainRun(const RenameOutcome& outcome, Prompter& prompter)
{
    RunEnding ending;
    ending.renamed = outcome.renamed;
    if (outcome.stopped)
        ending.end = RunEnd::Stopped;
    if (!outcome.failed)
        return ending;
    ending.error = outcome.error;
    ending.end = showFileError(outcome.error, prompter) == kFileErrorShown ? RunEnd::Explained
                                                                           : RunEnd::Unexplained;
    return ending;
}

RenameSession::RenameSession(RenameJob job, std::string_view extensionText)
    : m_job(std::move(job))
{
    // The windows take no input while a run goes, so the extension text cannot change under
    // it: every name is worked out here, once, and the journal records exactly these.
    planRows(m_job, extensionText, m_plan, &m_numberTexts);
}

bool RenameSession::numbersGoBelowZero() const
{
    return runNumbersGoBelowZero(m_job.startText, m_job.incrementText, m_plan.size());
}

void RenameSession::run(FileSystem& fs, Journal* journal)
{
    // Failures belong to the rows: with no row there is nothing that could fail, not even a
    // directory that has gone away meanwhile.
    if (m_plan.empty())
        return;
    // The journal records the directory the handle renames in, so the renames go exactly
    // where the journal says. A directory that cannot be opened, or is not the one listed,
    // renames nothing, and there is nothing to journal.
    const std::unique_ptr<DirectoryHandle> dir =
        openRunDirectory(fs, m_job.directory, m_job.listedDirectory, m_outcome);
    if (!dir)
        return;
    if (journal) {
        const FsStatus status =
            journal->begin(m_job.directory, dir->identity(), m_plan, m_journalPath);
        if (!status.ok()) {
            m_journalFailed = true;
            m_journalErrno = status.sysErrno;
            return;
        }
    }

    RunControl control;
    control.stopRequested = [this] { return m_stopRequested.load(); };
    control.rowStarting = [this](std::size_t row, const std::string& source) {
        const std::lock_guard<std::mutex> lock(m_progressMutex);
        m_progress.row = row;
        m_progress.source = source;
    };
    m_outcome = renamePlannedRows(*dir, m_plan, control);

    if (journal) {
        JournalEnd end;
        end.done = m_outcome.renamed;
        end.stopped = m_outcome.stopped;
        if (m_outcome.failed) {
            end.code = m_outcome.error.code;
            end.sysErrno = m_outcome.error.sysErrno;
        }
        // An end that cannot be recorded leaves a journal that looks interrupted: the next
        // start reads the directory to see how far the run came, which is what it would say
        // anyway.
        journal->recordEnd(m_journalPath, end);
    }
}

RenameSession::Progress RenameSession::progress() const
{
    const std::lock_guard<std::mutex> lock(m_progressMutex);
    return m_progress;
}

RunEnding RenameSession::explain(Prompter& prompter) const
{
    if (!m_journalFailed)
        return explainRun(m_outcome, prompter);
    prompter.show(kProgramTitle, journalFailureText(m_journalErrno, m_journalPath),
                  kStyleExclamationOk);
    RunEnding ending;
    ending.end = RunEnd::Explained;
    ending.error = {kNoFileErrorCode, m_journalErrno, m_journalPath};
    return ending;
}

std::vector<std::string> RenameSession::rowsLeft() const
{
    return {m_job.rows.begin() + std::ptrdiff_t(m_outcome.renamed), m_job.rows.end()};
}

bool RenameSession::gaveHiddenNames() const
{
    for (std::size_t row = 0; row < m_outcome.renamed; ++row)
        if (isHiddenName(m_plan[row].to))
            return true;
    return false;
}

std::string journalFailureText(int sysErrno, const std::string& path)
{
    return "The journal of the run could not be written, so no file was renamed.\r\r" +
           std::string(sysErrno != 0 ? std::strerror(sysErrno) : "Unknown error") + ".\r" + path;
}

std::string runFeedbackText(std::size_t renamed)
{
    return std::to_string(renamed) + (renamed == 1 ? " file" : " files") +
           " renamed.  Press Ctrl+Z to put " + (renamed == 1 ? "it" : "them") + " back.";
}

} // namespace quillet
