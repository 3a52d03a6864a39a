#include "browse/source_browser.h"

#include "browse/file_list.h"
#include "browse/natural_order.h"
#include "browse/wildcard.h"
#include "platform/file_error.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <algorithm>
#include <cerrno>

namespace quillet {

namespace {

const char* const kTooManyFilesTitle = "TOO MANY FILES";
const char* const kTooManyFilesText =
    "This directory holds more than 32767 files that match the pattern.\r"
    "The file list shows the first 32767 of them.";

} // namespace

SourceBrowser::SourceBrowser(FileSystem& fs, Prompter& prompter, View& view)
    : m_fs(fs), m_prompter(prompter), m_view(view)
{
}

SourceBrowser::Operation::Operation(SourceBrowser& browser)
    : m_browser(browser), m_outer(!browser.m_inOperation)
{
    m_browser.m_inOperation = true;
}

SourceBrowser::Operation::~Operation()
{
    if (!m_outer)
        return;
    m_browser.m_readings.clear();
    m_browser.m_listed.reset();
    m_browser.m_inOperation = false;
    if (m_browser.m_drivesStale) {
        m_browser.m_drivesStale = false;
        m_browser.refreshDrives();
    }
}

FsStatus SourceBrowser::readDirectory(const std::string& dir, const DirectoryListing*& listing)
{
    for (const Reading& r : m_readings)
        if (r.dir == dir) {
            listing = &r.listing;
            return r.status;
        }
    Reading reading{dir, {}, {}};
    m_view.runWork([&] { reading.status = m_fs.listDirectory(dir, reading.listing); });
    m_readings.push_back(std::move(reading));
    listing = &m_readings.back().listing;
    return m_readings.back().status;
}

int SourceBrowser::driveForPath(const std::string& path) const
{
    // Mount points nest ("/" holds "/media/usb"): a path belongs to the longest mount point
    // that is one of its leading directories.
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < m_drives.size(); ++i) {
        const std::string& mount = m_drives[i].mountPoint;
        if (isWithin(path, mount) && (best < 0 || mount.size() > bestLength)) {
            best = int(i);
            bestLength = mount.size();
        }
    }
    return best;
}

void SourceBrowser::start()
{
    const Operation operation(*this);
    const std::string cwd = m_fs.workingDirectory();
    for (const Mount& m : m_fs.mounts())
        m_drives.push_back({m.mountPoint, m.mountPoint});
    if (m_drives.empty())
        m_drives.push_back({"/", "/"});
    m_currentDrive = driveForPath(cwd);
    if (m_currentDrive < 0)
        m_currentDrive = 0;
    else
        m_drives[std::size_t(m_currentDrive)].currentDir = cwd;
    m_view.drivesChanged();

    // A working directory that cannot be listed leaves the browser at the drive's mount
    // point, or at the root; the user is told why.
    Drive& drive = m_drives[std::size_t(m_currentDrive)];
    const FsStatus status = fillDirectoryList(drive.currentDir);
    if (!status.ok()) {
        reportSystemFailure(pendingError(status, drive.currentDir), m_prompter);
        if (!fillDirectoryList(drive.mountPoint).ok())
            fillDirectoryList("/");
        if (!m_directory.empty())
            drive.currentDir = m_directory;
    }

    // The file list shows the same directory with the pattern box's text. Start-up is no
    // reading of the file list in the sense of readDirectory: there is nothing to void yet.
    bool truncated = false;
    const FsStatus listed = loadFileList(truncated);
    reportFileList(listed, truncated);
}

FsStatus SourceBrowser::fillDirectoryList(const std::string& dir)
{
    const DirectoryListing* read = nullptr;
    const FsStatus status = readDirectory(dir, read);
    if (!status.ok())
        return status;
    std::vector<std::string> subdirs = read->subdirectories;
    // Hidden directories stay out unless shown, as hidden files do in the file list.
    if (!m_showHidden)
        std::erase_if(subdirs, [](const std::string& name) { return isHiddenName(name); });
    sortNatural(subdirs);

    m_entries.clear();
    int depth = 0;
    for (const std::string& a : pathAncestors(dir)) {
        m_entries.push_back({a, a == "/" ? a : a.substr(a.rfind('/') + 1), depth});
        ++depth;
    }
    m_currentRow = int(m_entries.size()) - 1;
    for (const std::string& s : subdirs)
        m_entries.push_back({joinPath(dir, s), s, depth});
    m_directory = dir;
    m_view.directoryListChanged();
    return status;
}

FsStatus SourceBrowser::setDirectory(const std::string& dir)
{
    const bool changed = dir != m_directory;
    const FsStatus status = fillDirectoryList(dir);
    if (status.ok() && changed)
        directoryChanged();
    return status;
}

FsStatus SourceBrowser::listFileList(const std::string& dir, const std::string& pattern,
                                     Listing& listing)
{
    listing = {};
    const DirectoryListing* read = nullptr;
    const FsStatus status = readDirectory(dir, read);
    if (!status.ok())
        return status;
    listing.identity = read->identity;
    // Choosing and ordering tens of thousands of names takes milliseconds too: off the
    // user-interface thread like the reading (most often on the thread that read the names).
    m_view.runWork([&] { listing.names = fileListNames(read->files, pattern, m_showHidden); });
    // Rows are addressed with 16-bit indices: the natural order's first names are kept.
    if (listing.names.size() > std::size_t(kMaxEntries)) {
        listing.names.resize(std::size_t(kMaxEntries));
        listing.truncated = true;
    }
    return status;
}

void SourceBrowser::replaceFileList(std::string dir, std::string pattern, Listing listing)
{
    // The file list changes only as a whole, so that its names always belong to its
    // directory; a new list leaves nothing selected.
    m_view.fileListAboutToChange();
    m_listed.reset();
    m_fileListDir = std::move(dir);
    m_fileListPattern = std::move(pattern);
    m_fileNames = std::move(listing.names);
    m_fileListIdentity = listing.identity;
    m_view.fileListChanged();
}

FsStatus SourceBrowser::loadFileList(bool& truncated)
{
    std::string pattern = m_view.patternText();
    if (m_listed && m_listed->dir == m_directory && m_listed->pattern == pattern &&
        m_listed->showHidden == m_showHidden) {
        // The same reading gives the same names: the list is only shown anew.
        m_view.fileListAboutToChange();
        m_view.fileListChanged();
        truncated = m_listed->truncated;
        return m_listed->status;
    }
    Listing listing;
    const FsStatus status = listFileList(m_directory, pattern, listing);
    truncated = listing.truncated;
    replaceFileList(m_directory, pattern, std::move(listing));
    m_listed = Listed{m_directory, std::move(pattern), m_showHidden, status, truncated};
    return status;
}

void SourceBrowser::reportTruncation(bool truncated)
{
    // Said once for a directory and pattern, not at every reading of them: the user who
    // adds files and renames in such a directory would otherwise be told after every run.
    const std::string key = m_fileListDir + '\0' + m_fileListPattern;
    if (!truncated) {
        m_reportedTruncation.clear();
        return;
    }
    if (key == m_reportedTruncation)
        return;
    m_reportedTruncation = key;
    m_prompter.show(kTooManyFilesTitle, kTooManyFilesText, kStyleExclamationOk);
}

void SourceBrowser::reportFileList(FsStatus status, bool truncated)
{
    if (!status.ok()) {
        // The directory vanished or its medium went away: nothing of the program's own
        // explains that here, so the platform's text does, and the file list stays empty.
        reportSystemFailure(pendingError(status, m_fileListDir), m_prompter);
        m_reportedTruncation.clear();
        return;
    }
    reportTruncation(truncated);
}

void SourceBrowser::readDirectory()
{
    const Operation operation(*this);
    m_view.setBusy(true);
    bool truncated = false;
    const FsStatus status = loadFileList(truncated);
    m_view.renameListVoided();
    m_view.setBusy(false);
    reportFileList(status, truncated);
}

void SourceBrowser::directoryChanged()
{
    const Operation operation(*this);
    const int drive = driveForPath(m_directory);
    if (drive >= 0) {
        m_drives[std::size_t(drive)].currentDir = m_directory;
        // Walking the directory list into a nested mount (or out of one) moves to that
        // drive; the drive list follows without a drive change of its own.
        if (drive != m_currentDrive) {
            m_currentDrive = drive;
            m_view.drivesChanged();
        }
    }
    readDirectory();
}

void SourceBrowser::refreshDrives()
{
    // Not in the middle of another action (a listing that takes its time lets the event loop
    // run): the drives are brought up to date when it is done.
    if (m_inOperation) {
        m_drivesStale = true;
        return;
    }
    const Operation operation(*this);
    std::vector<Drive> drives;
    for (const Mount& m : m_fs.mounts()) {
        Drive d{m.mountPoint, m.mountPoint};
        for (const Drive& old : m_drives)
            if (old.mountPoint == m.mountPoint)
                d.currentDir = old.currentDir;
        drives.push_back(std::move(d));
    }
    if (drives.empty())
        drives.push_back({"/", "/"});
    const std::string shown = m_currentDrive >= 0 && m_currentDrive < int(m_drives.size())
                                  ? m_drives[std::size_t(m_currentDrive)].mountPoint
                                  : std::string();
    m_drives = std::move(drives);
    for (std::size_t i = 0; i < m_drives.size(); ++i) {
        if (m_drives[i].mountPoint == shown) {
            m_currentDrive = int(i);
            m_view.drivesChanged();
            return;
        }
    }
    // The drive in use went away (a stick pulled out, a share unmounted): its names are no
    // longer there to rename.
    m_currentDrive = std::max(0, driveForPath(m_directory));
    m_view.drivesChanged();
    explainFailure({kDeviceUnavailable, ENODEV, shown}, m_prompter);
    changeDrive(m_currentDrive);
}

void SourceBrowser::changeDrive(int index)
{
    const Operation operation(*this);
    if (index < 0 || index >= int(m_drives.size()))
        return;
    // The drive list keeps the drive the user picked, whatever follows.
    m_currentDrive = index;
    const std::string dir = m_drives[std::size_t(index)].currentDir;

    // The file list goes to the drive's current directory, with the pattern it has.
    Listing listing;
    FsStatus status = listFileList(dir, m_fileListPattern, listing);
    if (status.ok()) {
        const bool truncated = listing.truncated;
        replaceFileList(dir, m_fileListPattern, std::move(listing));
        reportTruncation(truncated);
    }
    // Then the directory list; when its directory changes, its change reads the file list
    // (readDirectory).
    if (status.ok())
        status = setDirectory(dir);

    if (!status.ok()) {
        explainFailure(pendingError(status, dir), m_prompter);
        // A remembered directory that has gone would fail every later pick of this drive the
        // same way; the next pick starts again at the drive's mount point.
        Drive& drive = m_drives[std::size_t(index)];
        if (status.code == kPathNotFound)
            drive.currentDir = drive.mountPoint;
        // The drive change resumes after the failed step. Setting the directory list asks the
        // same unavailable drive again and would only fail once more, so it is skipped: one
        // message, never a series of them.
    }
    // The rename list is voided also after a failure: it must never hold a name from another
    // directory than the file list's.
    m_view.renameListVoided();
}

void SourceBrowser::openEntry(int row)
{
    const Operation operation(*this);
    if (row < 0 || row >= int(m_entries.size()))
        return;
    const std::string target = m_entries[std::size_t(row)].path;
    const FsStatus status = setDirectory(target);
    if (!status.ok()) {
        // The entry may be gone for good: list the current directory again, so that the
        // list shows what is there now (a failure of that changes nothing).
        fillDirectoryList(m_directory);
        reportSystemFailure(pendingError(status, target), m_prompter);
    }
}

void SourceBrowser::setShowHidden(bool show)
{
    const Operation operation(*this);
    m_showHidden = show;
    fillDirectoryList(m_directory);
    refreshFileList();
}

void SourceBrowser::refreshFileList()
{
    const Operation operation(*this);
    m_view.setBusy(true);
    Listing listing;
    const FsStatus status = listFileList(m_fileListDir, m_fileListPattern, listing);
    const bool truncated = listing.truncated;
    replaceFileList(m_fileListDir, m_fileListPattern, std::move(listing));
    m_view.setBusy(false);
    reportFileList(status, truncated);
}

SourceBrowser::Drop SourceBrowser::classifyDrop(const std::vector<std::string>& paths)
{
    const Operation operation(*this);
    Drop drop;
    for (const std::string& path : paths) {
        const std::size_t slash = path.rfind('/');
        if (path.empty() || path.front() != '/' || slash == std::string::npos ||
            slash + 1 == path.size())
            continue;
        std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
        std::string name = path.substr(slash + 1);
        // A folder is a subdirectory of its parent; asking the parent works on every file
        // system the browser can show.
        const DirectoryListing* parent = nullptr;
        const bool folder = readDirectory(dir, parent).ok() &&
                            std::find(parent->subdirectories.begin(), parent->subdirectories.end(),
                                      name) != parent->subdirectories.end();
        if (folder) {
            if (drop.kind != Drop::Nothing)
                return {Drop::SeveralDirectories, {}, {}};
            drop = {Drop::Folder, path, {}};
            continue;
        }
        if (drop.kind == Drop::Folder || (drop.kind == Drop::Files && dir != drop.directory))
            return {Drop::SeveralDirectories, {}, {}};
        drop.kind = Drop::Files;
        drop.directory = std::move(dir);
        drop.names.push_back(std::move(name));
    }
    return drop;
}

bool SourceBrowser::goTo(const std::string& dir)
{
    const Operation operation(*this);
    if (dir == m_directory) {
        readDirectory();
        return true;
    }
    const FsStatus status = setDirectory(dir);
    if (!status.ok()) {
        reportSystemFailure(pendingError(status, dir), m_prompter);
        return false;
    }
    return true;
}

void SourceBrowser::directoryKeyPress(int keyAscii, int highlighted)
{
    const Operation operation(*this);
    if (keyAscii != ' ')
        return;
    const std::string target = highlighted >= 0 && highlighted < int(m_entries.size())
                                   ? m_entries[std::size_t(highlighted)].path
                                   : m_directory;
    const FsStatus status = setDirectory(target);
    if (!status.ok()) {
        // A directory that vanished since it was listed: the browser stays where it was,
        // lists its directory again and shows the platform's text.
        fillDirectoryList(m_directory);
        reportSystemFailure(pendingError(status, target), m_prompter);
        return;
    }
    // Then read once more, also when nothing changed: the space key is the way to refresh.
    readDirectory();
}

} // namespace quillet
