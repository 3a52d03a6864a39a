#pragma once

#include "platform/file_error.h"
#include "platform/file_system.h"

#include <cerrno>
#include <cstddef>
#include <functional>
#include <optional>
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
    // The directory the file list was read from (what FileSystem::listFiles reported). When
    // `directory` names another one by the time the run starts, nothing is renamed.
    std::optional<DirectoryIdentity> listedDirectory;
};

// One row of a run as planned before its first rename, names as native bytes.
struct PlannedRename
{
    std::string from;
    std::string to;

    bool operator==(const PlannedRename&) const = default;
};

struct RenameOutcome
{
    // Rows that carry their new names, from the top.
    std::size_t renamed = 0;
    // The run stopped at row `renamed` (0-based); or, when `error.name` is that row's new
    // name, at the row above, whose file took its new name although the file system
    // answered a failure.
    bool failed = false;
    PendingError error; // what stopped it
    // The run was asked to stop and did, before row `renamed`; nothing failed.
    bool stopped = false;
};

// What a caller can do to a run while it goes, from the thread that runs it: be told of each
// row before it is renamed, and ask it to stop before the next row. Either may be empty.
struct RunControl
{
    std::function<void(std::size_t row, const std::string& source)> rowStarting;
    std::function<bool()> stopRequested;
};

// The errno of a run refused because its directory's path now names another directory; it
// is reported as a path that does not exist, since the one the user saw is no longer there.
inline constexpr int kDirectoryReplacedErrno = ESTALE;

// Renames every row top to bottom, stopping at the first failure. `extensionText` is asked
// for every row, since the user's extension rule is read live while the run goes on.
RenameOutcome RunRename(FileSystem& fs, const RenameJob& job,
                        const std::function<std::string()>& extensionText,
                        const RunControl& control = {});

// Renames every row of `plan` top to bottom to the name planned for it, in `directory` only
// while that path still names the directory `identity` says; stops as RunRename does.
RenameOutcome runPlannedRename(FileSystem& fs, const std::string& directory,
                               const DirectoryIdentity& identity,
                               const std::vector<PlannedRename>& plan,
                               const RunControl& control = {});

} // namespace quillet
