#include "rename/rename_run.h"

#include <cerrno>

namespace quillet {

std::unique_ptr<DirectoryHandle> openRunDirectory(FileSystem& fs, const std::string& directory,
                                                  const std::optional<DirectoryIdentity>& listed,
                                                  RenameOutcome& outcome)
{
    // One handle for the whole run: every rename is relative to it, so a row can never land
    // in a directory other than the one the handle was opened on, whatever happens to the
    // path while the run goes on. The path is opened afresh and the directory it names
    // compared with the one the list was read from: a path that was made to name another
    // directory (the listed one moved away and another one or a symlink put in its place)
    // renames nothing. A listed directory that was only moved or renamed cannot be reached
    // by its old path any more and is refused the same way, as a path that does not exist:
    // a kept descriptor could follow it, but would pin every directory the user ever
    // looked at; the refreshed list shows the user where things are.
    FsStatus status;
    std::unique_ptr<DirectoryHandle> dir = fs.openDirectory(directory, status);
    if (!dir) {
        outcome.failed = true;
        outcome.error = {status.code, status.sysErrno, directory};
        return nullptr;
    }
    if (listed && dir->identity() != *listed) {
        outcome.failed = true;
        outcome.error = {kPathNotFound, kDirectoryReplacedErrno, directory};
        return nullptr;
    }
    return dir;
}

RenameOutcome renamePlannedRows(DirectoryHandle& dir, const std::vector<PlannedRename>& plan,
                                const RunControl& control)
{
    RenameOutcome outcome;
    for (std::size_t row = 0; row < plan.size(); ++row) {
        // A stop comes between rows, never inside one: every row is done or untouched.
        if (control.stopRequested && control.stopRequested()) {
            outcome.stopped = true;
            return outcome;
        }
        const std::string& source = plan[row].from;
        const std::string& target = plan[row].to;
        if (control.rowStarting)
            control.rowStarting(row, source);

        // The prefix and the extension text are used verbatim, so a "/" or ".." in them could
        // point the rename outside the directory. Such a name is refused as an illegal file
        // name before anything is touched, with the EINVAL the directory handle gives for a
        // name that is not a plain name, so both report it alike.
        if (!isPlainFileName(target)) {
            outcome.failed = true;
            outcome.error = {kBadFileName, EINVAL, source};
            return outcome;
        }

        // A row that already carries its target name goes to the handle too, which counts it
        // done only while the file is there.
        const FsStatus status = dir.renameNoReplace(source, target);
        if (!status.ok()) {
            outcome.failed = true;
            outcome.error = {status.code, status.sysErrno, source};
            if (status.tookEffect) {
                ++outcome.renamed;
                outcome.error.name = target;
            }
            return outcome;
        }
        ++outcome.renamed;
    }
    return outcome;
}

} // namespace quillet
