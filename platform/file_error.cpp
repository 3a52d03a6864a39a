/*
 * Turns a failed file-system call into a message box for the user. pendingError joins the call's
 * status with the name concerned; explainFailure then tries the program's own text for the code
 * and falls back on the platform's text for the errno. Nothing is kept between calls.
 */
#include "platform/file_error.h"

#include "platform/prompter.h"

#include <cstring>

namespace quillet {

// The status's tookEffect flag is not carried over, so a caller that needs it must keep the
// status.
PendingError pendingError(const FsStatus& status, std::string name)
{
    return {status.code, status.sysErrno, std::move(name)};
}

std::optional<std::string> fileErrorMessage(std::int32_t code)
{
    switch (code) {
    case kDeviceUnavailable:
        return "That device appears unavailable.";
    case kDiskNotReady:
        return "Insert a disk in the drive and close the door.";
    case kDeviceIoError:
        return "Internal disk error.";
    case kDiskFull:
        return "Disk is full.";
    case kBadFileName:
    case kBadFileNameOrNumber:
        return "That filename is illegal.";
    case kPathNotFound:
        return "That path doesn't exist'.";
    case kBadFileMode:
        return "Can't open your file for that type of access.";
    case kFileAlreadyOpen:
        return "This file is already open.";
    case kFileAlreadyExists:
        // Each piece after the first brings its own leading blank; the box wraps the whole as
        // one paragraph.
        return std::string("Renaming the file will result in two files with the same") +
               " name on the same directory.  Please, change the" +
               " prefix FILE NAME, STARTING NUMBER or INCREMENT VALUE to" +
               " avoid TARGET FILES within the range of SOURCE FILES!";
    case kInputPastEndOfFile:
        return std::string("This file has a nonstandard end-of-file marker,") + " " +
               "or an attempt was made to read beyond" + " " + "the end-of-file marker";
    // kNoFileErrorCode ends here too, which is what sends explainFailure to the platform's text.
    default:
        return std::nullopt;
    }
}

std::int16_t showFileError(const PendingError& pending, Prompter& prompter)
{
    const auto message = fileErrorMessage(pending.code);
    if (!message)
        return kFileErrorNoMessage;
    // The box has only OK, so whatever closed it (OK, Enter, Esc, the close box) means OK.
    if (!prompter.show(kFileErrorTitle, *message, kStyleExclamationOk))
        return kFileErrorNoMessage;
    return kFileErrorShown;
}

void reportSystemFailure(const PendingError& pending, Prompter& prompter)
{
    // An errno of 0 would make strerror describe success, so it gets a fixed text instead.
    std::string message = pending.sysErrno != 0 ? std::strerror(pending.sysErrno) : "Unknown error";
    message += ".";
    if (!pending.name.empty())
        message += "\r\r" + pending.name;
    prompter.show(kProgramTitle, message, kStyleExclamationOk);
}

std::int16_t explainFailure(const PendingError& pending, Prompter& prompter)
{
    // With code 0 and errno EACCES, showFileError answers 3 without opening a box, and the second
    // box gives the system's text for EACCES. The answer stays 3 even though the user has then
    // been told.
    const std::int16_t answer = showFileError(pending, prompter);
    if (answer != kFileErrorShown)
        reportSystemFailure(pending, prompter);
    return answer;
}

} // namespace quillet
