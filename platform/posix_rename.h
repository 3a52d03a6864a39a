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
    // Creates `name` as a new empty file, failing with EEXIST when anything has that name;
    // returns its descriptor.
    virtual int createExclusive(int dirfd, const char* name);
};

// The shared instance that calls straight into the kernel.
RenameCalls& realRenameCalls();

// What a run has learnt about the file system of its directory. Only a refusal that belongs
// to the file system is kept for the rows that follow; one that may belong to a single file
// (links refused for a file the user does not own) is asked again for the next file.
struct FileSystemRefusals
{
    bool noReplaceFlag = false; // renameat2 does not know RENAME_NOREPLACE here
    bool hardLinks = false;     // the file system has no hard links at all
};

// Renames `from` to `to` inside the directory `dirfd`, never replacing an existing entry, by
// the strongest means the file system has: renameat2(RENAME_NOREPLACE), else a link and an
// unlink, else a rename over a reservation of the target made with O_CREAT|O_EXCL.
// `refused` carries what earlier rows of the run found out.
FsStatus renameNoReplaceAt(int dirfd, const std::string& from, const std::string& to,
                           FileSystemRefusals& refused, RenameCalls& calls = realRenameCalls());

// True when the directory behind `dirfd` has been removed (rmdir leaves an open directory
// with no links) or can no longer be asked at all.
bool directoryIsGone(int dirfd);

// A DirectoryHandle over `dir` that renames through `calls`; null with `status` on failure.
std::unique_ptr<DirectoryHandle> openRenameDirectory(const std::string& dir, FsStatus& status,
                                                     RenameCalls& calls = realRenameCalls());

} // namespace quillet::posix
