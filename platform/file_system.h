#pragma once

#include "platform/error_codes.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The outcome of one file-system call: errno (0 on success) and the file-error code the
// program reports for it (kNoFileErrorCode when it has no message of its own).
struct FsStatus
{
    int sysErrno = 0;
    int code = kNoFileErrorCode;
    // For a failed rename: the file carries its new name all the same (a call answered an
    // error after it had done its work, and the old name was already gone).
    bool tookEffect = false;

    bool ok() const { return sysErrno == 0; }
    static FsStatus success() { return {}; }
};

// A mounted filesystem that holds user files: what the user picks as a "drive".
struct Mount
{
    std::string mountPoint; // native bytes, absolute
    std::string fsType;
};

// Which directory a listing read or a run works in, taken from the open directory itself, not
// from its path: a path can be made to name another directory at any moment.
struct DirectoryIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const DirectoryIdentity&) const = default;
};

// What one name of a directory holds, as lstat tells it: enough to tell whether two names are
// one file, and whether a name holds the empty file a rename reserved.
struct EntryFacts
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t changedNs = 0; // status change time, ns since the epoch
    std::uint64_t links = 0;    // the names the file has
    bool regular = false;

    bool sameFile(const EntryFacts& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// The start of the temporary names a rename that only changes case takes its file through on a
// file system that folds case, in the process `pid`; a number follows.
std::string caseChangeTemporaryPrefix(std::int64_t pid);

// A directory opened once for a whole rename run; every rename is relative to it, so the
// run cannot wander into another directory even if a path component is renamed meanwhile.
class DirectoryHandle
{
public:
    virtual ~DirectoryHandle() = default;

    // The directory this handle renames in.
    virtual DirectoryIdentity identity() const = 0;

    // Renames `from` to `to` inside this directory. Never replaces an existing file: an
    // existing target fails with EEXIST (code 58) and both files stay as they were.
    virtual FsStatus renameNoReplace(const std::string& from, const std::string& to) = 0;

    // What `name` holds, without following a symlink; ENOENT when nothing has that name.
    // Recovery after an interrupted run asks it; a handle that cannot answers ENOSYS.
    virtual FsStatus entryFacts(const std::string& name, EntryFacts& out)
    {
        (void)name;
        out = {};
        return {ENOSYS, kNoFileErrorCode};
    }

    // The names of the entries of this directory, spelled as the directory holds them: on a
    // file system that folds case, entryFacts finds a file under any spelling of its name.
    // A handle that cannot answers ENOSYS.
    virtual FsStatus listNames(std::vector<std::string>& out)
    {
        out.clear();
        return {ENOSYS, kNoFileErrorCode};
    }

    // The same names, with the inode number each one's directory record gives (d_ino), in
    // the same order: one reading of the directory for every file's inode. A handle that
    // cannot answers ENOSYS.
    virtual FsStatus listNamesAndInodes(std::vector<std::string>& names,
                                        std::vector<std::uint64_t>& inodes)
    {
        names.clear();
        inodes.clear();
        return {ENOSYS, kNoFileErrorCode};
    }

    // Removes the name `name`, but only while it still holds the file `expected`: the second
    // name an interrupted rename left, or the empty file it reserved. Another file put there
    // since fails with EEXIST and stays.
    virtual FsStatus removeName(const std::string& name, const EntryFacts& expected)
    {
        (void)name;
        (void)expected;
        return {ENOSYS, kNoFileErrorCode};
    }
};

// Both kinds of entries of one directory, from one reading of it.
struct DirectoryListing
{
    std::vector<std::string> files;          // what listFiles gives
    std::vector<std::string> subdirectories; // what listSubdirectories gives
    DirectoryIdentity identity;
};

// The one seam between the program and the operating system's file system. All names are
// native bytes; nothing here decodes them.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // Mounted filesystems holding user files, pseudo filesystems left out.
    virtual std::vector<Mount> mounts() = 0;

    // The process's working directory (absolute).
    virtual std::string workingDirectory() = 0;

    // Names of the subdirectories of `dir` (without "." and ".."), unsorted.
    virtual FsStatus listSubdirectories(const std::string& dir, std::vector<std::string>& out) = 0;

    // Names of the entries of `dir` that are not directories, unsorted and unfiltered, and the
    // identity of the directory they were read from.
    virtual FsStatus listFiles(const std::string& dir, std::vector<std::string>& out,
                               DirectoryIdentity& identity) = 0;

    // The same, for a caller that does not rename in what it lists.
    FsStatus listFiles(const std::string& dir, std::vector<std::string>& out)
    {
        DirectoryIdentity ignored;
        return listFiles(dir, out, ignored);
    }

    // Files and subdirectories of `dir` at once: a directory of tens of thousands of entries
    // on a slow share is read once for both lists. This default asks the two listings.
    virtual FsStatus listDirectory(const std::string& dir, DirectoryListing& out)
    {
        out = {};
        FsStatus status = listSubdirectories(dir, out.subdirectories);
        if (status.ok())
            status = listFiles(dir, out.files, out.identity);
        if (!status.ok())
            out = {};
        return status;
    }

    // Opens `dir` for a rename run. On failure returns null and fills `status`.
    virtual std::unique_ptr<DirectoryHandle> openDirectory(const std::string& dir,
                                                           FsStatus& status) = 0;
};

// True when `name` can only ever name an entry of the directory it is used in: not empty, no
// "/", no NUL, and neither "." nor "..". Everything the program renames to is checked with it.
bool isPlainFileName(std::string_view name);

// Names beginning with "." are hidden, as on every Linux desktop: the file list leaves them
// out, and a run that gives such names shows hidden files afterwards.
inline bool isHiddenName(std::string_view name)
{
    return !name.empty() && name[0] == '.';
}

// The POSIX implementation used by the program.
std::unique_ptr<FileSystem> makePosixFileSystem();

} // namespace quillet
