#pragma once

#include "platform/file_system.h"
#include "platform/process_stamp.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// A journal file held open under an exclusive advisory lock: one process at a time runs,
// recovers or puts back the run of a journal. The lock goes with the process, so a run that
// dies frees its journal for the next start.
class JournalLock
{
public:
    virtual ~JournalLock() = default;
    // The whole file, read through the locked descriptor.
    virtual FsStatus read(std::string& out) = 0;
};

// What the journal of the rename runs asks of the operating system: a directory of small
// files, each written whole and synced once, appended to, read, listed, renamed and removed;
// the time; and whether the process that wrote one still runs. Paths are native bytes. The
// program uses posixJournalStorage(); a test can stand in for any of it.
class JournalStorage
{
public:
    virtual ~JournalStorage() = default;

    // Makes `dir` and every missing parent, each private to the user. On failure `failedAt`
    // names the directory that could not be made or is not one; a directory that is not the
    // user's own (see checkPrivate) fails with EPERM.
    virtual FsStatus makePrivateDirectory(const std::string& dir, std::string& failedAt) = 0;

    // Why `dir` is not to be trusted with journals (it belongs to another user, or another
    // user may write in it, so a journal in it may say anything), or empty when it is the
    // user's own or does not exist.
    virtual std::string checkPrivate(const std::string& dir) = 0;

    // Puts `bytes` at `path`, a new file of the directory `dir`, whole and on disk, or leaves
    // nothing: written and synced under `temporary` (made exclusively, private to the user),
    // renamed to `path`, and the directory synced. On failure `failedAt` names what failed:
    // `temporary` when it cannot be made, `path` when the bytes did not get there, `dir` when
    // the directory could not be synced (the file is then removed again). The file is locked
    // before it is given its name, and stays locked while `lock` lives.
    virtual FsStatus createSynced(const std::string& dir, const std::string& temporary,
                                  const std::string& path, std::string_view bytes,
                                  std::string& failedAt, std::unique_ptr<JournalLock>& lock) = 0;

    // Locks the journal at `path`, without waiting: EWOULDBLOCK while another holds it. Only a
    // regular file of the user's own is opened (see read).
    virtual std::unique_ptr<JournalLock> lock(const std::string& path, FsStatus& status) = 0;

    // Appends `bytes` to the file at `path` in one write, without syncing it.
    virtual FsStatus append(const std::string& path, std::string_view bytes) = 0;

    // The whole file at `path`, or only its last `count` bytes. Only a regular file is read,
    // never through a symbolic link, and never one that blocks when opened (a FIFO): EINVAL
    // for anything else; EPERM for a file of another user.
    virtual FsStatus read(const std::string& path, std::string& out) = 0;
    virtual FsStatus readTail(const std::string& path, std::size_t count, std::string& out) = 0;

    // The names in `dir` in byte order; none when it cannot be read.
    virtual std::vector<std::string> names(const std::string& dir) = 0;

    virtual FsStatus rename(const std::string& from, const std::string& to) = 0;
    virtual FsStatus remove(const std::string& path) = 0;

    // The time, in ns since the epoch.
    virtual std::int64_t now() = 0;
    // Returns once every file made from then on is stamped with a status-change time not
    // before `ns`, a time `now` gave, as far as the system can say (see the POSIX one).
    virtual void waitForFileTimes(std::int64_t ns) = 0;

    virtual bool processIsGone(const ProcessStamp& stamp) = 0;
};

// The storage of the program: the calls of the kernel, one shared instance.
JournalStorage& posixJournalStorage();

// The user's state directory: $XDG_STATE_HOME, or ~/.local/state when the variable is unset,
// empty or not an absolute path (as the XDG base directory rules say); the home directory is
// $HOME, or the user's entry in the password database. `env` reads the environment.
std::string userStateDirectory(const std::function<const char*(const char*)>& env);

} // namespace quillet
