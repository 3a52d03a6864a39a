#pragma once

#include "platform/file_error.h"
#include "platform/file_system.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

// One row of a run as planned before its first rename, names as native bytes.
struct PlannedRename
{
    std::string from;
    std::string to;
    // The file the row renames, when known (0 when not): a put back renames only while the new
    // name still holds it.
    std::uint64_t inode = 0;

    // The same names: what a plan is.
    bool operator==(const PlannedRename& other) const
    {
        return from == other.from && to == other.to;
    }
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

// Opens `directory` for a run over rows listed from the directory `listed` says (when
// known). A path that cannot be opened, or that names another directory by now, fills
// `outcome` with the failure of the first row and gives null.
std::unique_ptr<DirectoryHandle> openRunDirectory(FileSystem& fs, const std::string& directory,
                                                  const std::optional<DirectoryIdentity>& listed,
                                                  RenameOutcome& outcome);

// Renames every row of `plan` top to bottom, in `dir` only, to the name planned for it,
// stopping at the first failure and, between two rows, when `control` asks.
RenameOutcome renamePlannedRows(DirectoryHandle& dir, const std::vector<PlannedRename>& plan,
                                const RunControl& control = {});

} // namespace quillet
