#pragma once

#include "platform/file_system.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

class Prompter;

// The source browser: the drives with the directory each remembers, the directory list, and
// the file list with its directory and pattern. It owns their state and their rules and
// tells its view what changed; the view only shows it. Messages go through the prompter.
class SourceBrowser
{
public:
    // What the browser needs of the window that shows it. Every change is reported when it
    // happens, so that a message shown afterwards sees the window as it is then.
    class View
    {
    public:
        virtual ~View() = default;
        virtual void drivesChanged() = 0;         // the drives, or which one is current
        virtual void directoryListChanged() = 0;  // directory, entries or current row
        virtual void fileListAboutToChange() = 0; // the file list's names are replaced next
        virtual void fileListChanged() = 0;
        virtual void renameListVoided() = 0;         // the rename list's names no longer belong
        virtual void setBusy(bool busy) = 0;         // the hourglass over the window
        virtual std::string patternText() const = 0; // the pattern box as typed
        // Runs `work` (a reading of the file system) and returns when it is done. A window
        // keeps painting meanwhile and holds back input; the default just runs it.
        virtual void runWork(const std::function<void()>& work) { work(); }
    };

    struct Drive
    {
        std::string mountPoint;
        std::string currentDir;
    };

    // A row of the directory list: the directories above the current one up to the root,
    // the current directory itself, then its subdirectories.
    struct DirEntry
    {
        std::string path;
        std::string label; // the last component ("/" for the root)
        int depth;         // indentation steps
    };

    // The most names the file list holds (16-bit indices).
    static constexpr int kMaxEntries = 32767;

    SourceBrowser(FileSystem& fs, Prompter& prompter, View& view);

    // The one-time set-up: every drive starts at its mount point, except the one holding the
    // working directory, which starts there; the lists show that directory.
    void start();

    const std::vector<Drive>& drives() const { return m_drives; }
    int currentDrive() const { return m_currentDrive; }

    const std::string& directory() const { return m_directory; }
    const std::vector<DirEntry>& directoryEntries() const { return m_entries; }
    int directoryCurrentRow() const { return m_currentRow; }

    const std::string& fileListDirectory() const { return m_fileListDir; }
    const std::string& fileListPattern() const { return m_fileListPattern; }
    const std::vector<std::string>& fileNames() const { return m_fileNames; }
    // The directory the file list was read from, whatever its path names now; unknown while
    // the list is empty for a failure.
    const std::optional<DirectoryIdentity>& fileListIdentity() const { return m_fileListIdentity; }

    // The file list goes to the directory list's directory and is read again even when that
    // did not change, with the pattern box's text exactly as typed; the rename list is voided.
    void readDirectory();

    // The mount table changed: the drive list follows it, each drive that stays keeping its
    // directory and the drive shown staying selected. When the drive shown has gone, that is
    // told as a drive that fails, and the browser goes to the drive now holding its directory.
    void refreshDrives();

    // The user picked drive `index` in the drive list.
    void changeDrive(int index);

    // The directory list's directory changed: its drive remembers it and the lists follow.
    void directoryChanged();

    // A double-click on row `row` of the directory list.
    void openEntry(int row);

    // Hidden entries (names beginning with ".") are left out of both lists unless shown.
    // Showing or hiding them lists the same directories again, with the same pattern; the
    // rename list keeps its names, which still belong to the file list's directory.
    bool showsHidden() const { return m_showHidden; }
    void setShowHidden(bool show);
    // Lists the file list's directory again with its pattern, keeping the rename list: after
    // a run that stopped, the list shows the directory as it is now.
    void refreshFileList();
    // The same, for the next reading only: the caller reads the lists itself.
    void showHiddenFromNextReading() { m_showHidden = true; }

    // What a drop of `paths` (absolute, in the order dropped) asks for: one folder to open,
    // or files of one directory to add; files of several directories are refused.
    struct Drop
    {
        enum Kind
        {
            Nothing,
            Folder,
            Files,
            SeveralDirectories,
        } kind = Nothing;
        std::string directory;          // the folder, or the files' directory
        std::vector<std::string> names; // the files' names, in the order dropped
    };
    Drop classifyDrop(const std::vector<std::string>& paths);

    // Goes to `dir` as a change of directory does (the lists are read, the rename list is
    // voided); a directory that cannot be listed is reported and nothing changes.
    bool goTo(const std::string& dir);

    // A character typed in the directory list while row `highlighted` is highlighted (-1 for
    // none): the space key opens that entry and reads the file list again.
    void directoryKeyPress(int keyAscii, int highlighted);

private:
    // Everything one action of the user reads: each directory is read at most once for both
    // lists, however many steps of the action look at it. Only the outermost of nested
    // operations ends the reading; a change of the mount table that arrives meanwhile is
    // taken up then.
    class Operation
    {
    public:
        explicit Operation(SourceBrowser& browser);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        SourceBrowser& m_browser;
        bool m_outer;
    };
    // The entries of `dir`, read once per operation.
    FsStatus readDirectory(const std::string& dir, const DirectoryListing*& listing);

    int driveForPath(const std::string& path) const;
    // Lists `dir`'s subdirectories into the directory list; on failure nothing changes.
    FsStatus fillDirectoryList(const std::string& dir);
    // Makes `dir` the directory list's directory; directoryChanged() follows when it changed.
    FsStatus setDirectory(const std::string& dir);
    // A listing of the file list: its names, and the directory it was read from.
    struct Listing
    {
        std::vector<std::string> names;
        std::optional<DirectoryIdentity> identity;
        bool truncated = false;
    };
    FsStatus listFileList(const std::string& dir, const std::string& pattern, Listing& listing);
    void replaceFileList(std::string dir, std::string pattern, Listing listing);
    FsStatus loadFileList(bool& truncated);
    void reportFileList(FsStatus status, bool truncated);
    void reportTruncation(bool truncated);

    FileSystem& m_fs;
    Prompter& m_prompter;
    View& m_view;

    std::vector<Drive> m_drives;
    int m_currentDrive = -1;

    std::string m_directory;
    std::vector<DirEntry> m_entries;
    int m_currentRow = -1;

    std::string m_fileListDir;
    std::string m_fileListPattern;
    std::vector<std::string> m_fileNames;
    std::optional<DirectoryIdentity> m_fileListIdentity;
    std::string m_reportedTruncation; // directory + pattern last reported as cut to the cap
    bool m_showHidden = false;

    bool m_inOperation = false;
    bool m_drivesStale = false;
    struct Reading
    {
        std::string dir;
        FsStatus status;
        DirectoryListing listing;
    };
    std::deque<Reading> m_readings; // this operation's, one per directory; never moved
    // The file list as this operation listed it from its reading, so that a second reading
    // of the same list in the same action (the space key's) shows the same names again
    // without choosing and sorting them anew beside the ones shown.
    struct Listed
    {
        std::string dir;
        std::string pattern;
        bool showHidden = false;
        FsStatus status;
        bool truncated = false;
    };
    std::optional<Listed> m_listed;
};

} // namespace quillet
