#include "rename/rename_session.h"

#include "platform/name_chars.h"
#include "platform/prompter.h"
#include "rename/journal.h"
#include "rename/target_names.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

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

// The first clash of `plan`, with names compared by their `key`.
template <class Key, class KeyOf>
std::optional<RunClash> findClashBy(const std::vector<PlannedRename>& plan,
                                    const std::vector<std::string>& names, KeyOf keyOf)
{
    // Every name the directory holds as the rows go, and whether a row gave it.
    std::unordered_map<Key, bool> held;
    held.reserve(names.size() + plan.size());
    for (const std::string& name : names)
        held.emplace(keyOf(name), false);
    for (std::size_t row = 0; row < plan.size(); ++row) {
        const PlannedRename& rename = plan[row];
        if (!isPlainFileName(rename.to))
            return RunClash{row, RunClash::Reason::NotAPlainName};
        if (rename.to.size() > kMaxNameBytes)
            return RunClash{row, RunClash::Reason::NameTooLong};
        Key to = keyOf(rename.to);
        Key from = keyOf(rename.from);
        // A row that keeps its name, or changes only its case, takes no other name.
        if (to != from) {
            if (const auto it = held.find(to); it != held.end())
                return RunClash{row, it->second ? RunClash::Reason::NameGivenTwice
                                                : RunClash::Reason::NameTaken};
            held.erase(from);
        }
        held.insert_or_assign(std::move(to), true);
    }
    return std::nullopt;
}

// A name as a file system that folds case compares it.
std::u32string foldedName(std::string_view name)
{
    std::u32string folded;
    folded.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const NameChar c = nameCharAt(name, pos);
        folded.push_back(c.unit);
        pos += c.length;
    }
    return folded;
}

// Whether the directory finds a file under another spelling of its name: one of its names
// with the case of its ASCII letters turned is looked up. A directory without such a name
// has nothing that could clash by case.
bool directoryFoldsCase(DirectoryHandle& dir, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        std::string turned = name;
        bool letter = false;
        for (char& c : turned) {
            if (c >= 'a' && c <= 'z') {
                c = char(c - 32);
                letter = true;
            } else if (c >= 'A' && c <= 'Z') {
                c = char(c + 32);
                letter = true;
            }
        }
        if (!letter)
            continue;
        EntryFacts original, other;
        if (!dir.entryFacts(name, original).ok())
            continue;
        return dir.entryFacts(turned, other).ok() && other.sameFile(original);
    }
    return false;
}

std::string filesText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

} // namespace

std::optional<RunClash> findClash(const std::vector<PlannedRename>& plan,
                                  const std::vector<std::string>& names, bool foldsCase)
{
    if (foldsCase)
        return findClashBy<std::u32string>(plan, names, foldedName);
    return findClashBy<std::string_view>(
        plan, names, [](const std::string& name) { return std::string_view(name); });
}

std::string clashText(const RunClash& clash, const std::vector<PlannedRename>& plan)
{
    const PlannedRename& rename = plan[clash.row];
    std::string why;
    switch (clash.reason) {
    case RunClash::Reason::NameTaken:
        why = "a name another file already has";
        break;
    case RunClash::Reason::NameGivenTwice:
        why = "a name a file above it would already have been given";
        break;
    case RunClash::Reason::NameTooLong:
        why = "a name longer than the " + std::to_string(kMaxNameBytes) +
              " bytes a file system takes";
        break;
    case RunClash::Reason::NotAPlainName:
        why = "which is not a plain file name";
        break;
    }
    return "File " + std::to_string(clash.row + 1) + " of " + std::to_string(plan.size()) + ", " +
           rename.from + ", would become " + rename.to + ", " + why +
           ". The run would stop there, " +
           (clash.row == 0 ? std::string("before any file is renamed.")
                           : "after " + filesText(clash.row) + ".");
}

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

RenameSession::RenameSession(RenameJob job, std::string_view extensionText) : m_job(std::move(job))
{
    // The windows take no input while a run goes, so the extension text cannot change under
    // it: every name is worked out here, once, and the journal records exactly these.
    planRows(m_job, extensionText, m_plan, &m_numberTexts);
}

bool RenameSession::numbersGoBelowZero() const
{
    return runNumbersGoBelowZero(m_job.startText, m_job.incrementText, m_plan.size());
}

std::optional<RunClash> RenameSession::check(FileSystem& fs) const
{
    if (m_plan.empty())
        return std::nullopt;
    RenameOutcome refused;
    const std::unique_ptr<DirectoryHandle> dir =
        openRunDirectory(fs, m_job.directory, m_job.listedDirectory, refused);
    std::vector<std::string> names;
    if (!dir || !dir->listNames(names).ok())
        return std::nullopt;
    return findClash(m_plan, names, directoryFoldsCase(*dir, names));
}

void RenameSession::stopBefore(std::size_t row)
{
    if (row < m_plan.size()) {
        m_plan.resize(row);
        m_stopsBefore = true;
    }
}

void RenameSession::recordInodes(DirectoryHandle& dir)
{
    // One reading of the directory gives every row's inode, where the directory's records
    // give the inode the files themselves tell (checked on the first row: overlayfs without
    // its inode mapping gives others); elsewhere each row's file is asked, a call a row, which
    // on a slow share holds the run up before its first rename.
    std::vector<std::string> names;
    std::vector<std::uint64_t> inodes;
    std::unordered_map<std::string_view, std::uint64_t> inodeOf;
    EntryFacts facts;
    if (dir.listNamesAndInodes(names, inodes).ok() && names.size() == inodes.size()) {
        inodeOf.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            inodeOf.emplace(names[i], inodes[i]);
        const auto first = inodeOf.find(m_plan.front().from);
        if (first == inodeOf.end() || !dir.entryFacts(m_plan.front().from, facts).ok() ||
            facts.inode != first->second)
            inodeOf.clear();
    }
    for (PlannedRename& row : m_plan) {
        if (!inodeOf.empty()) {
            const auto it = inodeOf.find(row.from);
            row.inode = it != inodeOf.end() ? it->second : 0;
        } else {
            row.inode = dir.entryFacts(row.from, facts).ok() ? facts.inode : 0;
        }
    }
}

void RenameSession::run(FileSystem& fs, Journal* journal)
{
    // Failures belong to the rows: with no row there is nothing that could fail, not even a
    // directory that has gone away meanwhile.
    if (m_plan.empty()) {
        m_outcome.stopped = m_stopsBefore;
        return;
    }
    // The journal records the directory the handle renames in, so the renames go exactly
    // where the journal says. A directory that cannot be opened, or is not the one listed,
    // renames nothing, and there is nothing to journal.
    const std::unique_ptr<DirectoryHandle> dir =
        openRunDirectory(fs, m_job.directory, m_job.listedDirectory, m_outcome);
    if (!dir)
        return;
    // Held until the run's end is recorded: no other instance recovers a run that goes.
    std::unique_ptr<JournalLock> journalLock;
    if (journal) {
        // The journal names each row's file, so that a put back renames only what the run
        // renamed.
        recordInodes(*dir);
        const FsStatus status =
            journal->begin(m_job.directory, dir->identity(), m_plan, m_journalPath, &journalLock);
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
    if (m_stopsBefore && m_outcome.renamed == m_plan.size())
        m_outcome.stopped = true;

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
    if (sysErrno == EPERM)
        return "The directory of the rename journals\r" + path +
               "\rbelongs to another user or can be written by other users, so no file was "
               "renamed.";
    return "The journal of the run could not be written, so no file was renamed.\r\r" +
           std::string(sysErrno != 0 ? std::strerror(sysErrno) : "Unknown error") + ".\r" + path;
}

std::string runFeedbackText(std::size_t renamed)
{
    return std::to_string(renamed) + (renamed == 1 ? " file" : " files") +
           " renamed.  Press Ctrl+Z to put " + (renamed == 1 ? "it" : "them") + " back.";
}

} // namespace quillet
