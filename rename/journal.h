#pragma once

#include "platform/file_system.h"
#include "platform/journal_storage.h"
#include "platform/process_stamp.h"
#include "rename/journal_format.h"
#include "rename/rename_run.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // `path` names the file or directory that failed. Once it has returned, every file made
    // is stamped with a status-change time not before the journal's start time: that is how
    // recovery knows an empty file the run made from one that was there before it.
    FsStatus begin(const std::string& dir, DirectoryIdentity identity,
                   const std::vector<PlannedRename>& plan, std::string& path);

    // Records how the run of the journal at `path` ended.
    FsStatus recordEnd(const std::string& path, const JournalEnd& end);
    // Records that a put back of `path` starts, and then how far it went: `rowsLeft` rows
    // still carry their new names.
    FsStatus recordPutBackStart(const std::string& path);
    FsStatus recordPutBack(const std::string& path, std::size_t rowsLeft);

    struct Contents
    {
        std::vector<JournalEntry> entries; // oldest first
        std::vector<JournalDamage> damaged;
    };
    // Every journal of the directory; a directory that does not exist holds none.
    Contents read() const;

    // A damaged journal is kept for whoever wants to look at it, under a name that is not
    // read again, so it is reported once.
    void setAside(const std::string& path) const;

    // True when the process that wrote `entry` no longer runs: its run, if it has no end, was
    // interrupted.
    bool writerIsGone(const JournalEntry& entry) const;

private:
    FsStatus append(const std::string& path, const std::string& record);
    void prune() const;

    std::string m_directory;
    ProcessStamp m_self;
    JournalStorage* m_storage;
};

} // namespace quillet
