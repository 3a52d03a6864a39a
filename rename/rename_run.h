#pragma once

#include "platform/file_system.h"
#include "rename/file_error.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// What one rename run works on: the rows of the rename list, in order, all inside
// `directory`, and the parameter texts as they stand when the run starts.
struct RenameJob
{
    std::string directory;
    std::vector<std::string> rows;
    std::string prefix;
    std::string startText;
    std::string incrementText;
};

struct RenameOutcome
{
    std::size_t renamed = 0; // rows done, from the top
    bool failed = false;     // the run stopped at row `renamed` (0-based)
    PendingError error;      // what stopped it
};

// Renames every row top to bottom, stopping at the first failure. `extensionText` is asked
// for every row, since the user's extension rule is read live while the run goes on.
RenameOutcome RunRename(FileSystem& fs, const RenameJob& job,
                        const std::function<std::string()>& extensionText);

} // namespace quillet
