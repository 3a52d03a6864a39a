#pragma once

namespace quillet {

// The program's file-error codes. Every failure of the file-system layer is reported with
// one of these, or with kNoFileErrorCode when the program has no message of its own for it.
enum FileErrorCode : int
{
    kNoFileErrorCode = 0,
    kBadFileNameOrNumber = 52,
    kBadFileMode = 54,
    kFileAlreadyOpen = 55,
    kDeviceIoError = 57,
    kFileAlreadyExists = 58,
    kDiskFull = 61,
    kInputPastEndOfFile = 62,
    kBadFileName = 64,
    kDeviceUnavailable = 68,
    kDiskNotReady = 71,
    kPathNotFound = 76,
};

// Which operation failed; ENOENT means "path not found" when listing a directory, but only
// "the directory itself is gone" (not "the source file vanished") when renaming.
enum class FsOperation
{
    Listing,
    Rename,
};

// Maps an errno value onto a file-error code. For FsOperation::Rename, `directoryGone`
// tells whether the directory of the rename no longer exists (only then is ENOENT 76).
int fileErrorCodeForErrno(int err, FsOperation op, bool directoryGone = false);

} // namespace quillet
