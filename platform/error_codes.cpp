#include "platform/error_codes.h"

#include <cerrno>

namespace quillet {

namespace {

int listingCode(int err)
{
    switch (err) {
    case ENOMEDIUM:
        return kDiskNotReady;
    case ENODEV:
    case ENXIO:
        return kDeviceUnavailable;
    case EIO:
        return kDeviceIoError;
    case ENOENT:
    case ENOTDIR:
        return kPathNotFound;
    default:
        // Permission errors and the like have no message of their own: the caller treats the
        // directory as empty or unreadable without a file-error box.
        return kNoFileErrorCode;
    }
}

int renameCode(int err, bool directoryGone)
{
    switch (err) {
    case EEXIST:
    case ENOTEMPTY:
        return kFileAlreadyExists;
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
        return kBadFileName;
    case ENOTDIR:
    case ELOOP:
        return kPathNotFound;
    case ENOENT:
        // A source that vanished under us is not "path not found": only the directory itself
        // being gone is.
        return directoryGone ? kPathNotFound : kNoFileErrorCode;
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    case EIO:
        return kDeviceIoError;
    case ENODEV:
    case ENXIO:
        return kDeviceUnavailable;
    case ENOMEDIUM:
        return kDiskNotReady;
    case EBUSY:
    case ETXTBSY:
        return kFileAlreadyOpen;
    default:
        // EACCES, EPERM, EROFS, EXDEV, ...: reported without a code of our own.
        return kNoFileErrorCode;
    }
}

} // namespace

int fileErrorCodeForErrno(int err, FsOperation op, bool directoryGone)
{
    if (err == 0)
        return kNoFileErrorCode;
    return op == FsOperation::Listing ? listingCode(err) : renameCode(err, directoryGone);
}

} // namespace quillet
