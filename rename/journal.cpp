#include "rename/journal.h"

#include <algorithm>
#include <cerrno>

namespace quillet {

std::string journalDirectory(const std::function<const char*(const char*)>& env)
{
    return userStateDirectory(env).append("/quillet");
}

Journal::Journal(std::string directory, ProcessStamp self)
    : Journal(std::move(directory), std::move(self), posixJournalStorage())
{
}

Journal::Journal(std::string directory, ProcessStamp self, JournalStorage& storage)
    : m_directory(std::move(directory)), m_self(std::move(self)), m_storage(&storage)
{
}

FsStatus Journal::begin(const std::string& dir, DirectoryIdentity identity,
                        const std::vector<PlannedRename>& plan, std::string& path,
                        std::unique_ptr<JournalLock>* lock)
{
    const std::int64_t startedNs = m_storage->now();
    const std::string text = journalPlanBytes(startedNs, startedNs, m_self, dir, identity, plan);

    std::string failedAt;
    if (FsStatus status = m_storage->makePrivateDirectory(m_directory, failedAt); !status.ok()) {
        path = failedAt;
        return status;
    }
    path = m_directory + "/" + journalFileName(startedNs, m_self.pid);
    // Written under a temporary name and then renamed, so that a run killed while its journal
    // is being written leaves no half journal to report at the next start: a journal is
    // there whole, or not at all, and nothing was renamed before it was. One that is not
    // known to be on disk is removed again: the run must not start, and the journal must not
    // be offered later for a run that never was.
    const std::string temporary = m_directory + "/" + journalTemporaryName(startedNs, m_self.pid);
    std::unique_ptr<JournalLock> held;
    if (FsStatus status =
            m_storage->createSynced(m_directory, temporary, path, text, failedAt, held);
        !status.ok()) {
        path = failedAt;
        return status;
    }
    prune();
    // The run's reservations are told from a user's empty files by being no older than the
    // start: the first one may be made at once.
    m_storage->waitForFileTimes(startedNs);
    if (lock)
        *lock = std::move(held);
    return FsStatus::success();
}

FsStatus Journal::append(const std::string& path, const std::string& line)
{
    // Not synced: a record lost with the power leaves a journal without it, which the next
    // start reads off the disk again (a run without its end is checked against the
    // directory). Only the plan has to be on disk before anything is renamed. One write of
    // one line: a record is whole or cut short, and a cut one shows as damage.
    return m_storage->append(path, line);
}

FsStatus Journal::recordEnd(const std::string& path, const JournalEnd& end)
{
    return append(path, journalEndRecord(end));
}

FsStatus Journal::recordPutBackStart(const std::string& path, std::size_t rows)
{
    JournalPutBack putBack;
    putBack.rows = rows;
    putBack.process = m_self;
    putBack.reservationsFromNs = m_storage->now();
    const FsStatus status = append(path, journalPutBackStartRecord(putBack));
    // As for a run: its reservations are the empty files stamped no earlier than that.
    m_storage->waitForFileTimes(putBack.reservationsFromNs);
    return status;
}

FsStatus Journal::recordPutBack(const std::string& path, std::size_t rowsLeft)
{
    return append(path, journalPutBackRecord(rowsLeft));
}

Journal::Contents Journal::read() const
{
    Contents contents;
    contents.refused = m_storage->checkPrivate(m_directory);
    if (!contents.refused.empty())
        return contents;
    for (const std::string& name : m_storage->names(m_directory)) {
        const std::string path = m_directory + "/" + name;
        if (isTemporaryJournalFileName(name)) {
            // A journal being written by a run that died before it was whole.
            const std::optional<std::int64_t> writer = temporaryJournalWriter(name);
            if (writer && m_storage->processIsGone({*writer, 0, {}}))
                m_storage->remove(path);
            continue;
        }
        if (!isJournalFileName(name))
            continue;
        std::string bytes;
        std::string reason;
        std::optional<JournalEntry> entry;
        if (const FsStatus status = m_storage->read(path, bytes); !status.ok()) {
            if (status.sysErrno == EINVAL || status.sysErrno == EPERM || status.sysErrno == ELOOP) {
                if (std::find(m_foreignTold.begin(), m_foreignTold.end(), path) ==
                    m_foreignTold.end()) {
                    m_foreignTold.push_back(path);
                    contents.foreign.push_back(
                        {path, status.sysErrno == EPERM ? "it belongs to another user"
                                                        : "it is not a regular file"});
                }
                continue;
            }
            reason = "it cannot be read";
        } else {
            entry = parseJournal(bytes, reason);
        }
        if (!entry) {
            contents.damaged.push_back({path, reason});
            continue;
        }
        entry->path = path;
        contents.entries.push_back(std::move(*entry));
    }
    return contents;
}

std::unique_ptr<JournalLock> Journal::lock(const std::string& path) const
{
    FsStatus status;
    return m_storage->lock(path, status);
}

std::optional<JournalEntry> Journal::reread(JournalLock& lock, const std::string& path,
                                            std::string& reason) const
{
    std::string bytes;
    if (!lock.read(bytes).ok()) {
        reason = "it cannot be read";
        return std::nullopt;
    }
    std::optional<JournalEntry> entry = parseJournal(bytes, reason);
    if (entry)
        entry->path = path;
    return entry;
}

void Journal::setAside(const std::string& path) const
{
    if (const std::optional<std::string> aside = damagedJournalPath(path))
        m_storage->rename(path, *aside);
}

bool Journal::writerIsGone(const JournalEntry& entry) const
{
    return m_storage->processIsGone(entry.process);
}

bool Journal::processIsGone(const ProcessStamp& stamp) const
{
    return m_storage->processIsGone(stamp);
}

void Journal::prune() const
{
    std::vector<std::string> names;
    for (std::string& name : m_storage->names(m_directory))
        if (isJournalFileName(name) || isDamagedJournalFileName(name))
            names.push_back(std::move(name));
    // The names sort by start time, damaged ones beside their own journal's place.
    std::sort(names.begin(), names.end());
    if (names.size() <= kKept)
        return;
    for (std::size_t i = 0; i + kKept < names.size(); ++i) {
        const std::string path = m_directory + "/" + names[i];
        // A journal whose run has no end may still be needed to recover it, however old.
        // Only the tail is read, so that removing an old journal of a large run costs no
        // more than a small one.
        std::string tail;
        // One another process is working on stays: its lock is held while it is removed
        // from under it.
        FsStatus status;
        const std::unique_ptr<JournalLock> held = m_storage->lock(path, status);
        if (!held && !isDamagedJournalFileName(names[i]))
            continue;
        if (isDamagedJournalFileName(names[i]) ||
            (m_storage->readTail(path, kJournalTailBytes, tail).ok() &&
             journalTailIsFinished(tail)))
            m_storage->remove(path);
    }
}

} // namespace quillet
