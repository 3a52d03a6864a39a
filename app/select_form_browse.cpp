// The source browser: drive, directory, pattern and file list.
#include "app/release_button.h"
#include "app/select_form.h"
#include "browse/dir_list_widget.h"
#include "browse/name_list_model.h"
#include "browse/natural_order.h"
#include "browse/pattern_edit.h"
#include "platform/prompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace quillet {

namespace {

const char* const kTooManyFilesTitle = "TOO MANY FILES";
const char* const kTooManyFilesText =
    "This directory holds more than 32767 files that match the pattern.\r"
    "The file list shows the first 32767 of them.";

} // namespace

void SelectForm::connectHandlers()
{
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
    connect(Dir1, &DirListWidget::pathChanged, this, &SelectForm::Dir1_Change);
    connect(Dir1, &DirListWidget::keyTyped, this, &SelectForm::Dir1_KeyPress);
    connect(Dir1, &DirListWidget::openFailed, this,
            [this](FsStatus status, const std::string& path) {
                reportSystemFailure({status.code, status.sysErrno, path});
            });
    connect(FiltSt, &PatternEdit::clicked, this, &SelectForm::FiltSt_Click);
    connect(NameList, &QListView::doubleClicked, this, [this] { NameList_DblClick(); });
    connect(Accept, &ReleaseButton::mouseReleased, this, &SelectForm::Accept_MouseUp);
    connect(Desmarcar, &ReleaseButton::mouseReleased, this, &SelectForm::Desmarcar_MouseUp);
    connect(RenFiles, &QListView::clicked, this, [this] { RenFiles_Click(); });
    connect(RenFiles, &QListView::doubleClicked, this, [this] { RenFiles_DblClick(); });
    connect(List1, &QListView::clicked, this, [this] { List1_Click(); });
    connect(Renomear, &QPushButton::clicked, this, &SelectForm::Renomear_Click);
    connect(Cancelar, &QPushButton::clicked, this, &SelectForm::Cancelar_Click);
    installHelp();
}

int SelectForm::driveForPath(const std::string& path) const
{
    // Mount points nest ("/" holds "/media/usb"): a path belongs to the longest mount point
    // that is one of its leading directories.
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < m_drives.size(); ++i) {
        const std::string& mount = m_drives[i].mountPoint;
        const bool inside =
            path == mount || mount == "/" ||
            (path.size() > mount.size() && path.compare(0, mount.size(), mount) == 0 &&
             path[mount.size()] == '/');
        if (inside && (best < 0 || mount.size() > bestLength)) {
            best = int(i);
            bestLength = mount.size();
        }
    }
    return best;
}

FsStatus SelectForm::listFileList(const std::string& dir, const std::string& pattern,
                                  std::vector<std::string>& names, bool& truncated)
{
    truncated = false;
    const FsStatus status = m_fs.listFiles(dir, names);
    if (!status.ok()) {
        names.clear();
        return status;
    }
    names = fileListNames(std::move(names), pattern);
    // Rows are addressed with 16-bit indices: the natural order's first names are kept.
    if (names.size() > std::size_t(kMaxEntries)) {
        names.resize(std::size_t(kMaxEntries));
        truncated = true;
    }
    return status;
}

void SelectForm::reportTruncation(bool truncated)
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

void SelectForm::fillDriveList()
{
    // Every drive starts at its mount point, except the one holding the working directory,
    // which starts there.
    const std::string cwd = m_fs.workingDirectory();
    for (const Mount& m : m_fs.mounts())
        m_drives.push_back({m.mountPoint, m.mountPoint});
    if (m_drives.empty())
        m_drives.push_back({"/", "/"});
    m_chosenDrive = driveForPath(cwd);
    if (m_chosenDrive < 0)
        m_chosenDrive = 0;
    else
        m_drives[std::size_t(m_chosenDrive)].currentDir = cwd;
    Drive& drive = m_drives[std::size_t(m_chosenDrive)];

    {
        const QSignalBlocker blocker(Drive1);
        for (const Drive& d : m_drives)
            Drive1->addItem(displayName(d.mountPoint));
        Drive1->setCurrentIndex(m_chosenDrive);
    }

    // A working directory that cannot be listed leaves the browser at the drive's mount
    // point, or at the root; the user is told why.
    {
        const QSignalBlocker blocker(Dir1);
        FsStatus status = Dir1->setPath(drive.currentDir);
        if (!status.ok()) {
            reportSystemFailure({status.code, status.sysErrno, drive.currentDir});
            if (!Dir1->setPath(drive.mountPoint).ok())
                Dir1->setPath("/");
            if (!Dir1->path().empty())
                drive.currentDir = Dir1->path();
        }
    }

    // The file list shows the same directory with "*.*". Start-up is no reading of the file
    // list in the sense of ReadDirectory: there is nothing to empty yet.
    bool truncated = false;
    const FsStatus status = loadFileList(truncated);
    reportFileList(status, truncated);
}

FsStatus SelectForm::loadFileList(bool& truncated)
{
    m_fileListDir = Dir1->path();
    m_fileListPattern = text(FiltSt);
    std::vector<std::string> names;
    const FsStatus status = listFileList(m_fileListDir, m_fileListPattern, names, truncated);
    // A new model leaves nothing selected.
    m_nameModel->setNames(std::move(names));
    return status;
}

void SelectForm::reportFileList(FsStatus status, bool truncated)
{
    if (!status.ok()) {
        // The directory vanished or its medium went away: nothing of the program's own
        // explains that here, so the platform's text does, and the file list stays empty.
        reportSystemFailure({status.code, status.sysErrno, m_fileListDir});
        m_reportedTruncation.clear();
        return;
    }
    reportTruncation(truncated);
}

void SelectForm::ReadDirectory()
{
    setBusyPointer(Qt::WaitCursor);
    // The file list goes to the directory list's directory and is read again even when that
    // did not change, with the pattern box's text exactly as typed.
    bool truncated = false;
    const FsStatus status = loadFileList(truncated);
    emptyRenameList();
    m_numberModel->clear();
    restorePointer();
    reportFileList(status, truncated);
}

void SelectForm::Dir1_Change()
{
    const std::string& path = Dir1->path();
    const int drive = driveForPath(path);
    if (drive >= 0) {
        m_drives[std::size_t(drive)].currentDir = path;
        // Walking the directory list into a nested mount (or out of one) moves to that
        // drive; the drive list follows without a drive change of its own.
        if (drive != Drive1->currentIndex()) {
            const QSignalBlocker blocker(Drive1);
            Drive1->setCurrentIndex(drive);
        }
        m_chosenDrive = drive;
    }
    ReadDirectory();
}

void SelectForm::Drive1_Change()
{
    const int chosen = Drive1->currentIndex();
    if (chosen < 0 || chosen >= int(m_drives.size()))
        return;
    m_chosenDrive = chosen;
    const std::string dir = m_drives[std::size_t(chosen)].currentDir;

    // The file list goes to the drive's current directory, with the pattern it has. It
    // changes only as a whole, so that its names always belong to its directory.
    std::vector<std::string> names;
    bool truncated = false;
    FsStatus status = listFileList(dir, m_fileListPattern, names, truncated);
    if (status.ok()) {
        m_fileListDir = dir;
        m_nameModel->setNames(std::move(names));
        reportTruncation(truncated);
    }
    // Then the directory list; when its directory changes, its change handler reads the
    // file list (ReadDirectory).
    if (status.ok())
        status = Dir1->setPath(dir);

    if (!status.ok()) {
        m_pendingError = {status.code, status.sysErrno, dir};
        if (FileError() != kFileErrorShown) {
            // No message of the program's own for this failure: the platform's text.
            reportSystemFailure(m_pendingError);
        }
        // A remembered directory that has gone would fail every later pick of this drive the
        // same way; the next pick starts again at the drive's mount point.
        Drive& drive = m_drives[std::size_t(chosen)];
        if (status.code == kPathNotFound)
            drive.currentDir = drive.mountPoint;
        // The drive change resumes after the failed step. Setting the directory list asks the
        // same unavailable drive again and would only fail once more, so it is skipped: one
        // message, never a series of them. The drive list keeps the drive the user picked.
    }
    // The lists are emptied also after a failure: the rename list must never hold a name from
    // another directory than the file list's.
    emptyRenameList();
    m_numberModel->clear();
}

void SelectForm::Dir1_KeyPress(int KeyAscii)
{
    if (KeyAscii != ' ')
        return;
    // Opening the highlighted entry runs Dir1_Change when the directory changes.
    const std::string target = Dir1->highlightedPath();
    const FsStatus status = Dir1->setPath(target);
    if (!status.ok()) {
        // A directory that vanished since it was listed: the browser stays where it was,
        // lists its directory again and shows the platform's text.
        Dir1->refresh();
        reportSystemFailure({status.code, status.sysErrno, target});
        return;
    }
    // Then read once more, also when nothing changed: the space key is the way to refresh.
    ReadDirectory();
}

void SelectForm::FiltSt_Click()
{
    ReadDirectory();
}

} // namespace quillet
