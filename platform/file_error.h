#pragma once

#include "platform/error_codes.h"
#include "platform/file_system.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

class Prompter;

// A file-system failure that has just happened and has not been dealt with yet. The failing
// operation fills it; showFileError reads it and leaves it untouched, so the caller can still
// act on it afterwards.
struct PendingError
{
    std::int32_t code = kNoFileErrorCode; // file-error code
    int sysErrno = 0;                     // errno behind it, for the platform's own text
    std::string name;                     // file or directory concerned (native bytes)
};

inline constexpr std::int16_t kFileErrorShown = 0;
inline constexpr std::int16_t kFileErrorNoMessage = 3;

inline constexpr const char* kFileErrorTitle = "DISK ERROR";

// The pending error of a failed call on `name` (native bytes).
PendingError pendingError(const FsStatus& status, std::string name);

// The message for a file-error code, or nothing for a code the program has no text for.
std::optional<std::string> fileErrorMessage(std::int32_t code);

// Explains `pending` in a "DISK ERROR" box through `prompter`. Answers 0 when the message
// was shown and closed, 3 when the code has no message or the box could not be shown.
std::int16_t showFileError(const PendingError& pending, Prompter& prompter);

// Reports a failure that no message of the program explains: the platform's text for the
// errno, then the name concerned, in a box titled with the program's name.
void reportSystemFailure(const PendingError& pending, Prompter& prompter);

// Explains a failure to the user: the file-error box when the code has a message, otherwise
// the platform's text. Answers what showFileError answered.
std::int16_t explainFailure(const PendingError& pending, Prompter& prompter);

} // namespace quillet
