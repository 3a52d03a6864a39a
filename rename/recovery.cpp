#include "rename/recovery.h"

#include "platform/prompter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace quillet {

namespace {

std::optional<EntryFacts> factsOf(DirectoryHandle& dir, const std::string& name)
{
    EntryFacts facts;
    if (!dir.entryFacts(name, facts).ok())
        return std::nullopt;
    return facts;
}

std::string countText(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " file" : " files");
}

// The run's directory, while its path still names it; otherwise the user is told why nothing
// is done, and nothing is.
std::unique_ptr<DirectoryHandle> openRunDirectory(FileSystem& fs, const JournalEntry& entry,
                                                  const std::string& run, Prompter& prompter)
{
    FsStatus status;
    std::unique_ptr<DirectoryHandle> dir = fs.openDirectory(entry.directory, status);
    std::string why;
    if (!dir) {
        why = status.sysErrno == ENOENT || status.sysErrno == ENOTDIR
                  ? "no longer exists"
                  : "cannot be opened (" + std::string(std::strerror(status.sysErrno)) + ")";
    } else if (dir->identity() != entry.identity) {
        // The run's directory was moved or removed and another one stands at its path: the
        // names of the journal are not this directory's to change.
        why = "now names another directory";
        dir.reset();
    }
    if (!dir)
        prompter.show(kProgramTitle,
                      "The directory of " + run + "\r" + entry.directory + "\r" + why +
                          ". Nothing was changed.",
                      kStyleExclamationOk);
    return dir;
}

void explain(const RowsOutcome& outcome, Prompter& prompter)
{
    if (!outcome.skipped.empty()) {
        std::string text = std::to_string(outcome.skipped.size()) +
                           (outcome.skipped.size() == 1 ? " file was" : " files were") +
                           " not put back: the name the run gave " +
                           (outcome.skipped.size() == 1 ? "it" : "them") +
                           " holds another file now, which keeps it.\r";
        constexpr std::size_t kShown = 10;
        for (std::size_t i = 0; i < outcome.skipped.size() && i < kShown; ++i)
            text += "\r" + outcome.skipped[i];
        if (outcome.skipped.size() > kShown)
            text += "\r... and " + std::to_string(outcome.skipped.size() - kShown) + " more";
        prompter.show(kProgramTitle, text, kStyleExclamationOk);
    }
    if (outcome.failed)
        explainFailure(outcome.error, prompter);
}

// Whether two names can be spellings of one name on a file system that folds case: they
// differ in the case of ASCII letters at most, or hold other characters, whose folding (and
// normalization) is the file system's own.
bool maySpellOneName(std::string_view a, std::string_view b)
{
    const auto ascii = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
    };
    if (!ascii(a) || !ascii(b))
        return true;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

JournalEnd recoveredEnd(std::size_t done)
{
    JournalEnd end;
    end.done = done;
    end.recovered = true;
    return end;
}

} // namespace

DiskProgress readProgress(DirectoryHandle& dir, const JournalEntry& entry)
{
    const std::vector<PlannedRename>& plan = entry.plan;
    // A row's target can be the source of a row above it, freed when that row was renamed
    // (F0002 -> F0001 after F0001 -> F0000), never of a row below: that one's file would
    // still hold the name, and the run would have stopped there.
    std::unordered_map<std::string_view, std::size_t> rowTargeting;
    rowTargeting.reserve(plan.size());
    for (std::size_t row = 0; row < plan.size(); ++row)
        rowTargeting.emplace(plan[row].to, row);

    // Where the old and the new name of a row find the same file, the directory's own
    // spelling of its names tells a file cut in the middle of its rename (two entries) from one
    // entry found under both spellings: a row that only changes case, on a file system that
    // folds case. Read once, when such a row is met.
    enum class Spelled
    {
        Both,
        New,
        Other,
    };
    enum class Listing
    {
        NotRead,
        Read,
        Unreadable,
    } listing = Listing::NotRead;
    std::unordered_set<std::string> spellings;
    const auto readSpellings = [&] {
        if (listing == Listing::NotRead) {
            std::vector<std::string> names;
            listing = dir.listNames(names).ok() ? Listing::Read : Listing::Unreadable;
            spellings.insert(names.begin(), names.end());
        }
    };
    const auto spelled = [&](const PlannedRename& row, const EntryFacts& file) {
        readSpellings();
        // A directory the user may write but not read: two names that are not spellings of one
        // name are two, as the file's link count says; anything else is left as it is.
        if (listing == Listing::Unreadable)
            return file.links >= 2 && !maySpellOneName(row.from, row.to) ? Spelled::Both
                                                                         : Spelled::Other;
        const bool from = spellings.count(row.from) > 0, to = spellings.count(row.to) > 0;
        return from && to ? Spelled::Both : to ? Spelled::New : Spelled::Other;
    };

    // The temporary name of a change of case the run was cut in, when there is exactly one;
    // looked for once.
    std::optional<std::optional<std::string>> aside;
    const auto asideName = [&]() -> const std::optional<std::string>& {
        if (aside)
            return *aside;
        readSpellings();
        const std::string prefix = caseChangeTemporaryPrefix(entry.process.pid);
        aside.emplace();
        for (const std::string& name : spellings)
            if (name.compare(0, prefix.size(), prefix) == 0) {
                if (*aside) {
                    aside->reset(); // two: whose is which cannot be told
                    break;
                }
                *aside = name;
            }
        return *aside;
    };

    // What the run reserves a name with: an empty file of its own, made with O_EXCL after its
    // journal began (the journal sees to it that such a file is stamped no earlier than the
    // time it records for the reservations, and a file made before it earlier) and never
    // given a second name. A user's empty file there, which is what stops the run at that
    // row, is older, or has another name too; either way it stays. One the
    // user made since, with one name, cannot be told apart.
    const auto reservedNow = [&](const EntryFacts& f) {
        return f.regular && f.size == 0 && f.links == 1 && f.changedNs >= entry.reservationsFromNs;
    };
    // What a row's old name holds, looked up once: the row above asks first, then the loop.
    std::size_t knownRow = plan.size();
    std::optional<EntryFacts> knownFrom;
    const auto fromOf = [&](std::size_t row) {
        if (row != knownRow) {
            knownRow = row;
            knownFrom = factsOf(dir, plan[row].from);
        }
        return knownFrom;
    };
    // Whether the run can have stopped in `row`: it is the last, or the next row still has its
    // old name. A row above, whose renamed file was taken away since, looks cut too.
    const auto stoppedIn = [&](std::size_t row) {
        return row + 1 == plan.size() || fromOf(row + 1).has_value();
    };

    DiskProgress progress;
    progress.done = plan.size();
    const auto cutAside = [&](std::size_t row) {
        progress.done = row;
        progress.aside = *asideName();
        progress.asideRow = row;
    };
    // Rows whose old name holds another file than the new one does: done, when a later row
    // that was done too took the old name; not done otherwise.
    std::vector<std::pair<std::size_t, std::size_t>> reused; // row, the row that took its name
    for (std::size_t row = 0; row < plan.size(); ++row) {
        const std::optional<EntryFacts> from = fromOf(row);
        if (!from) {
            // Its file left the old name: done (or taken away since), unless it is between
            // the two steps of a change of case, under the run's one temporary name.
            if (stoppedIn(row) && !factsOf(dir, plan[row].to) && asideName()) {
                cutAside(row);
                break;
            }
            continue;
        }
        const std::optional<EntryFacts> to = factsOf(dir, plan[row].to);
        if (!to) {
            progress.done = row;
            break;
        }
        if (from->sameFile(*to)) {
            const Spelled names = spelled(plan[row], *from);
            if (names == Spelled::New) {
                // Renamed: only the new spelling is there. Unless that is the reservation of
                // the second step of a change of case, with the file under the temporary name.
                if (reservedNow(*to) && stoppedIn(row) && asideName()) {
                    cutAside(row);
                    break;
                }
                continue;
            }
            progress.done = row;
            // Otherwise not renamed yet, or its file cannot be told apart: nothing is removed.
            if (names == Spelled::Both) {
                progress.halfDone = true;
                progress.extra = *from;
            }
            break;
        }
        const auto taker = rowTargeting.find(plan[row].from);
        if (taker == rowTargeting.end() || taker->second <= row) {
            progress.done = row;
            break;
        }
        reused.emplace_back(row, taker->second);
    }
    // An empty file made at the new name of row `row` after the run started, while the old
    // name still holds the file: the reservation of the last resort, cut before its rename.
    // With the row's file under the temporary name, its new name holds nothing else.
    const auto findReservation = [&](std::size_t row) {
        progress.reservation = false;
        if (progress.halfDone || row >= plan.size())
            return;
        const std::optional<EntryFacts> from = factsOf(dir, plan[row].from);
        const std::optional<EntryFacts> to = factsOf(dir, plan[row].to);
        const bool aside = !progress.aside.empty() && progress.asideRow == row;
        if (to && (aside || (from && !from->sameFile(*to))) && reservedNow(*to)) {
            progress.reservation = true;
            progress.extra = *to;
        }
    };
    findReservation(progress.done);
    // A row counts as done only when the row that took its old name did too, or is the row
    // the run was cut in (its second name or its reservation is what holds the old name
    // now). Each row found not done can undo others above it: this runs until nothing moves.
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& [row, taker] : reused) {
            const bool takerCut =
                taker == progress.done && (progress.halfDone || progress.reservation);
            if (row < progress.done && taker >= progress.done && !takerCut) {
                progress.done = row;
                progress.halfDone = false;
                findReservation(row);
                moved = true;
            }
        }
    }
    return progress;
}

FsStatus tidyInterruptedRow(DirectoryHandle& dir, const JournalEntry& entry, DiskProgress& progress)
{
    if (progress.halfDone) {
        const FsStatus status = dir.removeName(entry.plan[progress.done].from, progress.extra);
        if (!status.ok())
            return status;
        progress.halfDone = false;
        ++progress.done;
    } else if (progress.reservation) {
        const FsStatus status = dir.removeName(entry.plan[progress.done].to, progress.extra);
        if (!status.ok())
            return status;
        progress.reservation = false;
    }
    if (!progress.aside.empty()) {
        // Back to its own row's old name: that row is then simply not renamed yet.
        const FsStatus status =
            dir.renameNoReplace(progress.aside, entry.plan[progress.asideRow].from);
        if (!status.ok())
            return status;
        progress.aside.clear();
    }
    return FsStatus::success();
}

RowsOutcome putBackRows(DirectoryHandle& dir, const std::vector<PlannedRename>& plan,
                        std::size_t done)
{
    RowsOutcome outcome;
    outcome.rows = std::min(done, plan.size());
    while (outcome.rows > 0) {
        const PlannedRename& row = plan[outcome.rows - 1];
        if (row.inode != 0) {
            const std::optional<EntryFacts> now = factsOf(dir, row.to);
            if (now && now->inode != row.inode) {
                // Not the run's file: it keeps its name, and the run's is not there to put back.
                outcome.skipped.push_back(row.to);
                --outcome.rows;
                continue;
            }
        }
        // The same rename as the run's: a name taken again since is never overwritten.
        const FsStatus status = dir.renameNoReplace(row.to, row.from);
        if (!status.ok()) {
            outcome.failed = true;
            outcome.error = pendingError(status, row.to);
            if (status.tookEffect)
                --outcome.rows;
            return outcome;
        }
        --outcome.rows;
    }
    return outcome;
}

RowsOutcome finishRows(DirectoryHandle& dir, const std::vector<PlannedRename>& plan,
                       std::size_t done)
{
    RowsOutcome outcome;
    for (outcome.rows = done; outcome.rows < plan.size(); ++outcome.rows) {
        const PlannedRename& row = plan[outcome.rows];
        const FsStatus status = dir.renameNoReplace(row.from, row.to);
        if (!status.ok()) {
            outcome.failed = true;
            outcome.error = pendingError(status, row.from);
            if (status.tookEffect)
                ++outcome.rows;
            return outcome;
        }
    }
    return outcome;
}

std::string startTimeText(std::int64_t startedNs)
{
    const std::time_t seconds = std::time_t(startedNs / 1000000000);
    std::tm local{};
    char buf[64];
    if (!::localtime_r(&seconds, &local) ||
        std::strftime(buf, sizeof buf, "%Y-%m-%d at %H:%M:%S", &local) == 0)
        return "an unknown time";
    return buf;
}

namespace {

// A put back as a run of its own: rows rows-1 .. 0 of the run, each from its new name to its
// old one. Its progress on disk reads as a run's does, chains of names included (each row of
// it takes the name the row before it gave up).
JournalEntry putBackAsRun(const JournalEntry& entry, const JournalPutBack& putBack)
{
    JournalEntry back;
    back.path = entry.path;
    back.startedNs = entry.startedNs;
    back.reservationsFromNs = putBack.reservationsFromNs;
    back.process = putBack.process;
    back.directory = entry.directory;
    back.identity = entry.identity;
    const std::size_t rows = std::min(putBack.rows, entry.plan.size());
    back.plan.reserve(rows);
    for (std::size_t row = rows; row > 0; --row)
        back.plan.push_back(
            {entry.plan[row - 1].to, entry.plan[row - 1].from, entry.plan[row - 1].inode});
    return back;
}

// Where a put back that was cut short stands, its interrupted row tidied: the rows of the run
// that still carry their new names. Nothing, after a box, when the row cannot be tidied.
std::optional<std::size_t> rowsStillRenamed(DirectoryHandle& dir, const JournalEntry& entry,
                                            Prompter& prompter)
{
    const JournalPutBack& putBack = *entry.putBackInterrupted;
    if (!putBack.described) {
        // The first version did not say who put back, nor when: the rows whose new name is
        // free and whose old name holds a file are taken as put back, from the last one up.
        std::size_t rows = putBack.rows;
        while (rows > 0 && !factsOf(dir, entry.plan[rows - 1].to) &&
               factsOf(dir, entry.plan[rows - 1].from))
            --rows;
        return rows;
    }
    const JournalEntry back = putBackAsRun(entry, putBack);
    DiskProgress progress = readProgress(dir, back);
    const FsStatus tidied = tidyInterruptedRow(dir, back, progress);
    if (!tidied.ok()) {
        explainFailure(pendingError(tidied, back.plan[progress.done].from), prompter);
        return std::nullopt;
    }
    return back.plan.size() - progress.done;
}

// Puts back rows `rows`-1 .. 0 of `entry`, journaled so that a cut one is found again.
RowsOutcome putBackJournaled(DirectoryHandle& dir, Journal& journal, const JournalEntry& entry,
                             std::size_t rows)
{
    journal.recordPutBackStart(entry.path, rows);
    const RowsOutcome back = putBackRows(dir, entry.plan, rows);
    journal.recordPutBack(entry.path, back.rows);
    return back;
}

void reportUnusable(const Journal::Contents& contents, Journal& journal, Prompter& prompter)
{
    for (const JournalDamage& damaged : contents.damaged) {
        prompter.show(kProgramTitle,
                      "The rename journal\r" + damaged.path + "\ris damaged (" + damaged.reason +
                          ") and was not used. Nothing was changed.",
                      kStyleExclamationOk);
        journal.setAside(damaged.path);
    }
    if (!contents.foreign.empty()) {
        std::string text = "These files among the rename journals were not read, and nothing "
                           "was changed:\r";
        for (const JournalDamage& foreign : contents.foreign)
            text += "\r" + foreign.path + " (" + foreign.reason + ")";
        prompter.show(kProgramTitle, text, kStyleExclamationOk);
    }
}

bool refused(const Journal::Contents& contents, const Journal& journal, Prompter& prompter)
{
    if (contents.refused.empty())
        return false;
    prompter.show(kProgramTitle,
                  "The directory of the rename journals\r" + journal.directory() + "\r" +
                      contents.refused + ", so its journals were not used and no file was renamed.",
                  kStyleExclamationOk);
    return true;
}

// A run still going or being put back in another instance of the program is that one's (its
// lock says so too; the process is asked as well for a writer that took no lock).
bool needsRecovery(const JournalEntry& entry, const Journal& journal)
{
    if (!entry.end)
        return journal.writerIsGone(entry);
    return entry.putBackInterrupted && (!entry.putBackInterrupted->described ||
                                        journal.processIsGone(entry.putBackInterrupted->process));
}

} // namespace

bool recoverInterruptedRuns(FileSystem& fs, Journal& journal, Prompter& prompter)
{
    Journal::Contents contents = journal.read();
    if (refused(contents, journal, prompter))
        return false;
    reportUnusable(contents, journal, prompter);

    bool changed = false;
    // Newest first: two interrupted runs in one directory are taken back in the reverse of
    // the order they were made.
    for (auto it = contents.entries.rbegin(); it != contents.entries.rend(); ++it) {
        if (!needsRecovery(*it, journal))
            continue;
        // One actor per journal: what it says is read again once it is held, and the
        // directory only after that.
        const std::unique_ptr<JournalLock> lock = journal.lock(it->path);
        if (!lock)
            continue;
        std::string reason;
        const std::optional<JournalEntry> held = journal.reread(*lock, it->path, reason);
        if (!held) {
            reportUnusable({{}, {{it->path, reason}}, {}, {}}, journal, prompter);
            continue;
        }
        const JournalEntry& entry = *held;
        if (!needsRecovery(entry, journal))
            continue;
        if (entry.end) {
            // A put back cut short.
            const std::unique_ptr<DirectoryHandle> dir =
                openRunDirectory(fs, entry, "an interrupted put back", prompter);
            if (!dir) {
                journal.recordPutBack(entry.path, entry.putBackInterrupted->rows);
                continue;
            }
            const std::optional<std::size_t> left = rowsStillRenamed(*dir, entry, prompter);
            changed = true;
            if (!left)
                continue;
            const std::size_t rows = entry.putBackInterrupted->rows;
            const std::optional<int> answer =
                prompter.show(kProgramTitle,
                              "Putting back a rename run in\r" + entry.directory + "\rof " +
                                  startTimeText(entry.startedNs) + " was interrupted after " +
                                  std::to_string(rows - *left) + " of " + countText(rows) +
                                  " had been put back.\r\r"
                                  "Yes: the other " +
                                  countText(*left) +
                                  " get their old names too.\r"
                                  "No: the files keep the names they have now.",
                              kStyleQuestionYesNo);
            if (answer == kAnswerYes && *left > 0)
                explain(putBackJournaled(*dir, journal, entry, *left), prompter);
            else
                journal.recordPutBack(entry.path, *left);
            continue;
        }
        const std::unique_ptr<DirectoryHandle> dir =
            openRunDirectory(fs, entry, "an interrupted rename run", prompter);
        if (!dir) {
            journal.recordEnd(entry.path, recoveredEnd(0));
            continue;
        }
        DiskProgress progress = readProgress(*dir, entry);
        // A row cut in the middle counts as renamed: its new name holds the file.
        const std::size_t shownDone = progress.done + (progress.halfDone ? 1 : 0);
        const std::optional<int> answer =
            prompter.show(kProgramTitle,
                          "A rename run in\r" + entry.directory + "\rwas interrupted on " +
                              startTimeText(entry.startedNs) + " after " +
                              std::to_string(shownDone) + " of " + countText(entry.plan.size()) +
                              " had been renamed.\r\r"
                              "Put back: the renamed files get their old names again.\r"
                              "Finish: the other files get their new names too.\r"
                              "Leave: the files keep the names they have now.",
                          kStyleQuestionPutBackFinishLeave);
        const int choice = answer.value_or(kAnswerLeave);

        // Whatever the choice, no file stays under two names, under a temporary name, and no
        // reservation stays; the lists are read again after any of them.
        const bool tidies = progress.halfDone || progress.reservation || !progress.aside.empty();
        const FsStatus tidied = tidyInterruptedRow(*dir, entry, progress);
        if (!tidied.ok()) {
            // The journal stays open: the next start asks again.
            explainFailure(pendingError(tidied, entry.plan[progress.done].from), prompter);
            changed = true;
            continue;
        }
        changed = changed || tidies || progress.done > 0;
        if (choice == kAnswerPutBack) {
            journal.recordEnd(entry.path, recoveredEnd(progress.done));
            explain(putBackJournaled(*dir, journal, entry, progress.done), prompter);
        } else if (choice == kAnswerFinish) {
            const RowsOutcome finished = finishRows(*dir, entry.plan, progress.done);
            JournalEnd end = recoveredEnd(finished.rows);
            end.code = finished.error.code;
            end.sysErrno = finished.error.sysErrno;
            journal.recordEnd(entry.path, end);
            explain(finished, prompter);
            changed = true;
        } else {
            journal.recordEnd(entry.path, recoveredEnd(progress.done));
        }
    }
    return changed;
}

bool hasInterruptedRuns(const Journal& journal)
{
    const Journal::Contents contents = journal.read();
    return !contents.damaged.empty() ||
           std::any_of(contents.entries.begin(), contents.entries.end(),
                       [&](const JournalEntry& e) { return !e.end && journal.writerIsGone(e); });
}

std::string putBackText(std::size_t putBack)
{
    return countText(putBack) + " put back to " + (putBack == 1 ? "its" : "their") + " old " +
           (putBack == 1 ? "name." : "names.");
}

bool undoLastRun(FileSystem& fs, Journal& journal, Prompter& prompter, std::size_t* putBack)
{
    const Journal::Contents contents = journal.read();
    if (refused(contents, journal, prompter))
        return false;
    auto newest = std::find_if(contents.entries.rbegin(), contents.entries.rend(),
                               [](const JournalEntry& e) { return e.end && e.doneRows() > 0; });
    if (newest == contents.entries.rend()) {
        prompter.show(kProgramTitle, "There is no rename run to put back.", kStyleExclamationOk);
        return false;
    }
    const std::unique_ptr<JournalLock> lock = journal.lock(newest->path);
    std::string reason;
    const std::optional<JournalEntry> held =
        lock ? journal.reread(*lock, newest->path, reason) : std::nullopt;
    if (!held || !held->end || held->doneRows() == 0) {
        // Taken meanwhile by another instance of the program, which puts it back or has.
        prompter.show(kProgramTitle,
                      "The last rename run in\r" + newest->directory +
                          "\ris being put back or recovered by another Quillet window. "
                          "Nothing was changed.",
                      kStyleExclamationOk);
        return false;
    }
    const JournalEntry& entry = *held;
    const std::unique_ptr<DirectoryHandle> dir =
        openRunDirectory(fs, entry, "the rename run", prompter);
    if (!dir) {
        // Nothing of it can be reached any more; the run before it is next.
        journal.recordPutBack(entry.path, 0);
        return false;
    }
    std::size_t done = entry.doneRows();
    if (entry.putBackInterrupted) {
        // Cut short: it goes on from the row it was cut in.
        const std::optional<std::size_t> left = rowsStillRenamed(*dir, entry, prompter);
        if (!left)
            return true;
        done = *left;
        if (done == 0) {
            journal.recordPutBack(entry.path, 0);
            return true;
        }
    }
    const std::optional<int> answer =
        prompter.show(kProgramTitle,
                      "Put back the " + countText(done) + " renamed in\r" + entry.directory +
                          "\ron " + startTimeText(entry.startedNs) + "?",
                      kStyleQuestionYesNo);
    if (answer != kAnswerYes) {
        if (entry.putBackInterrupted)
            journal.recordPutBack(entry.path, done);
        return entry.putBackInterrupted.has_value();
    }
    const RowsOutcome back = putBackJournaled(*dir, journal, entry, done);
    explain(back, prompter);
    if (putBack)
        *putBack = done - std::min(back.rows, done);
    return true;
}

} // namespace quillet
