#pragma once

#include "platform/file_system.h"
#include "rename/rename_run.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Which process wrote a journal, precise enough that a process id taken again by another
// program after a crash or a reboot does not count as the writer still running.
struct ProcessStamp
{
    std::int64_t pid = 0;
    std::uint64_t startTicks = 0; // start time after boot, /proc/PID/stat field 22
    std::string bootId;           // /proc/sys/kernel/random/boot_id

    bool operator==(const ProcessStamp&) const = default;

    static ProcessStamp current();
};

// True when the process that wrote a journal no longer runs.
bool processIsGone(const ProcessStamp& stamp);

// How a run ended, as recorded once it had.
struct JournalEnd
{
    std::size_t done = 0;   // rows that carry their new names, from the top
    std::int32_t code = 0;  // file-error code of the failure that stopped it, 0 when none
    int sysErrno = 0;       // the errno behind it
    bool stopped = false;   // asked to stop between rows
    bool recovered = false; // written by the recovery at a later start, not by the run

    bool operator==(const JournalEnd&) const = default;
};

// One journal as read back from its file.
struct JournalEntry
{
    std::string path; // the journal file
    std::int64_t startedNs = 0;
    ProcessStamp process;
    std::string directory;
    DirectoryIdentity identity;
    std::vector<PlannedRename> plan;
    std::optional<JournalEnd> end;
    // Rows still carrying their new names after the last put back, when there was one.
    std::optional<std::size_t> putBackTo;
    // A put back started and has not recorded how it ended.
    bool putBackInterrupted = false;

    // Rows the disk had renamed by the time the last record was written.
    std::size_t doneRows() const;
};

// A journal file that could not be read: damaged, cut short, or not a journal.
struct JournalDamage
{
    std::string path;
    std::string reason;
};

// Parses the bytes of a journal file. Any fault (a cut at any byte inside a record, a flipped
// byte, a count that does not fit) gives nothing and says why in `reason`: a journal is only
// ever followed when every record of it is whole.
std::optional<JournalEntry> parseJournal(std::string_view bytes, std::string& reason);

// Where the journals are kept: $XDG_STATE_HOME/quillet, or ~/.local/state/quillet when the
// variable is unset, empty or not an absolute path (as the XDG base directory rules say).
// `env` reads the environment (getenv in the program).
std::string journalDirectory(const std::function<const char*(const char*)>& env);

// The journals of the program's rename runs, one file per run, in one directory.
class Journal
{
public:
    static constexpr std::size_t kKept = 20;

    explicit Journal(std::string directory, ProcessStamp self = ProcessStamp::current());

    const std::string& directory() const { return m_directory; }

    // Writes the plan of a run as a new journal file and syncs the file and its directory, so
    // that whatever happens from the first rename on finds it on disk. Removes the oldest
    // journals beyond kKept. On failure nothing is written and `status` has the errno;
    // `path` names the file or directory that failed.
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

private:
    FsStatus append(const std::string& path, const std::string& record);
    void prune() const;

    std::string m_directory;
    ProcessStamp m_self;
};

} // namespace quillet
