#pragma once

#include "platform/file_system.h"

#include <memory>
#include <string>
#include <sys/stat.h>

namespace quillet::posix {

// The system calls a no-replace rename is built from. The program uses the real ones; tests
// override single calls to drive each fallback on a real directory.
class RenameCalls
{
public:
    virtual ~RenameCalls() = default;

    virtual int renameat2(int dirfd, const char* from, const char* to, unsigned flags);
    virtual int linkat(int dirfd, const char* from, const char* to);
    virtual int unlinkat(int dirfd, const char* name);
    virtual int renameat(int dirfd, const char* from, const char* to);
    virtual int fstatat(int dirfd, const char* name, struct stat* st);
};

// The shared instance that calls straight into the kernel.
RenameCalls& realRenameCalls();

// How a directory can refuse an existing target, from the strongest guarantee down. A run
// starts at Renameat2 and steps down only once a weaker method has actually worked there.
enum class RenameMethod
{
    Renameat2,   // renameat2(RENAME_NOREPLACE): the kernel refuses an existing target
    LinkUnlink,  // linkat + unlinkat: the link refuses an existing target, also atomically
    CheckRename, // fstatat + renameat: leaves a window in which a new target is replaced
};

// Renames `from` to `to` inside the directory `dirfd`, never replacing an existing entry.
// `method` is where to start; it is lowered when a weaker method was needed and worked, so
// the next row of a run does not ask the refusing calls again.
FsStatus renameNoReplaceAt(int dirfd, const std::string& from, const std::string& to,
                           RenameMethod& method, RenameCalls& calls = realRenameCalls());

// True when the directory behind `dirfd` has been removed (rmdir leaves an open directory
// with no links) or can no longer be asked at all.
bool directoryIsGone(int dirfd);

// A DirectoryHandle over `dir` that renames through `calls`; null with `status` on failure.
std::unique_ptr<DirectoryHandle> openRenameDirectory(const std::string& dir, FsStatus& status,
                                                     RenameCalls& calls = realRenameCalls());

} // namespace quillet::posix
