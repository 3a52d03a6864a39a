#pragma once

#include "platform/file_system.h"
#include "platform/journal_storage.h"
#include "platform/process_stamp.h"
#include "rename/journal_format.h"
#include "rename/rename_run.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// A journal file that could not be read: damaged, cut short, or not a journal.
struct JournalDamage
{
    std::string path;
    std::string reason;
};

// Where the journals are kept: $XDG_STATE_HOME/quillet, or ~/.local/state/quillet when the
// variable is unset, empty or not an absolute path (as the XDG base directory rules say).
// `env` reads the environment (getenv in the program).
std::string journalDirectory(const std::function<const char*(const char*)>& env);

// The journals of the program's rename runs, one file per run, in one directory: the bytes
// of each are journal_format's, the files are kept by a JournalStorage.
class Journal
{
public:
    static constexpr std::size_t kKept = 20;

    explicit Journal(std::string directory, ProcessStamp self = ProcessStamp::current());
    Journal(std::string directory, ProcessStamp self, JournalStorage& storage);

    const std::string& directory() const { return m_directory; }

    // Writes the plan of a run as a new journal file and syncs the file and its directory, so
    // that whatever happens from the first rename on finds it on disk. Removes the oldest
    // journals beyond kKept. On failure nothing is written and `status` has the errno;
    // `path` names the file or directory that failed. The journal is locked for as long as
    // `lock` lives, which is the run's whole life; without `lock` it is let go at once.
    FsStatus begin(const std::string& dir, DirectoryIdentity identity,
                   const std::vector<PlannedRename>& plan, std::string& path,
                   std::unique_ptr<JournalLock>* lock = nullptr);

    // Records how the run of the journal at `path` ended.
    FsStatus recordEnd(const std::string& path, const JournalEnd& end);
    // Records that a put back of rows 0 .. rows-1 of `path` starts, by this process, and then
    // how far it went: `rowsLeft` rows still carry their new names.
    FsStatus recordPutBackStart(const std::string& path, std::size_t rows);
    FsStatus recordPutBack(const std::string& path, std::size_t rowsLeft);

    struct Contents
    {
        std::vector<JournalEntry> entries; // oldest first
        std::vector<JournalDamage> damaged;
        // Files named like journals that are none (a FIFO, a link, a directory), or belong to
        // another user: never read, never set aside, reported once.
        std::vector<JournalDamage> foreign;
        // Why the directory itself is not to be acted on; then nothing of it was read.
        std::string refused;
    };
    // Every journal of the directory; a directory that does not exist holds none.
    Contents read() const;

    // The journal at `path`, locked for as long as the lock lives; nothing while another
    // process holds it, or when it is no file of the user's own.
    std::unique_ptr<JournalLock> lock(const std::string& path) const;
    // The journal as it is now, read through its lock: what was read before the lock was
    // taken may have been changed by the process that held it.
    std::optional<JournalEntry> reread(JournalLock& lock, const std::string& path,
                                       std::string& reason) const;

    // A damaged journal is kept for whoever wants to look at it, under a name that is not
    // read again, so it is reported once.
    void setAside(const std::string& path) const;

    // True when the process that wrote `entry` no longer runs: its run, if it has no end, was
    // interrupted.
    bool writerIsGone(const JournalEntry& entry) const;
    // True when the process of `stamp` no longer runs.
    bool processIsGone(const ProcessStamp& stamp) const;

private:
    FsStatus append(const std::string& path, const std::string& record);
    void prune() const;

    std::string m_directory;
    ProcessStamp m_self;
    JournalStorage* m_storage;
    // Names already reported as foreign, so each is told once per process.
    mutable std::vector<std::string> m_foreignTold;
};

} // namespace quillet
