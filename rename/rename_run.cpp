#include "rename/rename_run.h"

#include "rename/target_names.h"

#include <cerrno>
#include <memory>
#include <optional>

namespace quillet {

namespace {

// Opens the run's directory, or says why the run cannot start there.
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

// The rows top to bottom: `sourceOf(row)` and `targetOf(row)` give a row's names, asked for
// in row order and only up to the row that fails or is stopped before.
template <class SourceOf, class TargetOf>
RenameOutcome renameRows(DirectoryHandle& dir, std::size_t rows, SourceOf sourceOf,
                         TargetOf targetOf, const RunControl& control)
{
    RenameOutcome outcome;
    for (std::size_t row = 0; row < rows; ++row) {
        // A stop comes between rows, never inside one: every row is done or untouched.
        if (control.stopRequested && control.stopRequested()) {
            outcome.stopped = true;
            return outcome;
        }
        const std::string& source = sourceOf(row);
        if (control.rowStarting)
            control.rowStarting(row, source);
        const std::string& target = targetOf(row);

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

} // namespace

RenameOutcome RunRename(FileSystem& fs, const RenameJob& job,
                        const std::function<std::string()>& extensionText,
                        const RunControl& control)
{
    RenameOutcome outcome;

    // Failures belong to the rows: with no row there is nothing that could fail, not even a
    // directory that has gone away meanwhile.
    if (job.rows.empty())
        return outcome;
    const std::unique_ptr<DirectoryHandle> dir =
        openRunDirectory(fs, job.directory, job.listedDirectory, outcome);
    if (!dir)
        return outcome;

    RunState state = RunState::start(job.startText, job.incrementText);
    std::string target;
    return renameRows(
        *dir, job.rows.size(),
        [&job](std::size_t row) -> const std::string& { return job.rows[row]; },
        [&](std::size_t row) -> const std::string& {
            // Rows are asked for in order, each after the one above was renamed.
            if (row > 0)
                state.advance();
            // The dialog's text is read live, once per row, before that row is renamed.
            target = targetName(job.prefix, state.numberText,
                                targetExtension(job.rows[row], extensionText()));
            return target;
        },
        control);
}

RenameOutcome runPlannedRename(FileSystem& fs, const std::string& directory,
                               const DirectoryIdentity& identity,
                               const std::vector<PlannedRename>& plan, const RunControl& control)
{
    RenameOutcome outcome;
    if (plan.empty())
        return outcome;
    const std::unique_ptr<DirectoryHandle> dir = openRunDirectory(fs, directory, identity, outcome);
    if (!dir)
        return outcome;
    return renameRows(
        *dir, plan.size(),
        [&plan](std::size_t row) -> const std::string& { return plan[row].from; },
        [&plan](std::size_t row) -> const std::string& { return plan[row].to; }, control);
}

} // namespace quillet
