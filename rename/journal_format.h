#pragma once

#include "platform/file_system.h"
#include "platform/process_stamp.h"
#include "rename/rename_run.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The bytes of a journal file and the names of the files, with nothing of where they are
// kept: every function here takes bytes or numbers and gives bytes or values.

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

// A put back of a journal's rows, as its start record says: rows 0 .. rows-1 are renamed back,
// the last first, by the process `process`. A file it reserves a name with is stamped no
// earlier than `reservationsFromNs`.
struct JournalPutBack
{
    std::size_t rows = 0;
    ProcessStamp process;
    std::int64_t reservationsFromNs = 0;
    // False for a put back recorded by the first version of the journal, which says none of
    // the above: how far it came can then only be guessed.
    bool described = true;

    bool operator==(const JournalPutBack&) const = default;
};

// One journal as read back from its file.
struct JournalEntry
{
    std::string path; // the journal file
    std::int64_t startedNs = 0;
    // A file the run made is stamped no earlier than this, and one made before it began is
    // stamped earlier (the journal waits for the file clock to pass it before the first
    // rename).
    std::int64_t reservationsFromNs = 0;
    ProcessStamp process;
    std::string directory;
    DirectoryIdentity identity;
    std::vector<PlannedRename> plan;
    std::optional<JournalEnd> end;
    // Rows still carrying their new names after the last put back, when there was one.
    std::optional<std::size_t> putBackTo;
    // A put back started and has not recorded how it ended.
    std::optional<JournalPutBack> putBackInterrupted;

    // Rows the disk had renamed by the time the last record was written.
    std::size_t doneRows() const;
};

// The start of a journal: its header and the whole plan, ending in the plan's check sum.
std::string journalPlanBytes(std::int64_t startedNs, std::int64_t reservationsFromNs,
                             const ProcessStamp& process,
                             const std::string& directory, DirectoryIdentity identity,
                             const std::vector<PlannedRename>& plan);

// The records appended to it later, one line each.
std::string journalEndRecord(const JournalEnd& end);
std::string journalPutBackStartRecord(const JournalPutBack& putBack);
std::string journalPutBackRecord(std::size_t rowsLeft);

// Parses the bytes of a journal file. Any fault (a cut at any byte inside a record, a flipped
// byte, a count that does not fit, a row whose name is no plain file name) gives nothing and
// says why in `reason`: a journal is only ever followed when every record of it is whole.
// Journals of the first version are read too.
std::optional<JournalEntry> parseJournal(std::string_view bytes, std::string& reason);

// How much of the end of a journal file journalTailIsFinished needs.
constexpr std::size_t kJournalTailBytes = 256;
// True when the last line of `tail`, the end of a journal file, is a whole end or put-back
// record: the run is over and nothing is waiting to be recovered from it.
bool journalTailIsFinished(std::string_view tail);

// The file of a journal begun at `startedNs` by process `pid`, and the name it is written
// under until it is whole. The names sort in the order the runs started.
std::string journalFileName(std::int64_t startedNs, std::int64_t pid);
std::string journalTemporaryName(std::int64_t startedNs, std::int64_t pid);

bool isJournalFileName(std::string_view name);
// A journal set aside as damaged.
bool isDamagedJournalFileName(std::string_view name);
// A journal still being written, or left by a run that died while writing it.
bool isTemporaryJournalFileName(std::string_view name);
// The process that was writing the temporary journal `name`, when its name says.
std::optional<std::int64_t> temporaryJournalWriter(std::string_view name);
// The name a damaged journal at `path` is set aside under; nothing when `path` is no journal.
std::optional<std::string> damagedJournalPath(const std::string& path);

} // namespace quillet
