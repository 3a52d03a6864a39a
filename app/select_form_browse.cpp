// The source browser: drive, directory, pattern and file list.
#include "app/release_button_widget.h"
#include "app/select_form.h"
#include "browse/dir_list_widget.h"
#include "browse/name_list_model.h"
#include "browse/natural_order.h"
#include "browse/pattern_edit_widget.h"
#include "browse/wildcard.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <cstring>

namespace quillet {

void SelectForm::connectHandlers()
{
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
    connect(Dir1, &DirListWidget::pathChanged, this, &SelectForm::Dir1_Change);
    connect(Dir1, &DirListWidget::keyTyped, this, &SelectForm::Dir1_KeyPress);
    connect(Dir1, &DirListWidget::openFailed, this, [this](FsStatus status, QString path) {
        reportSystemFailure({status.code, status.sysErrno, path.toStdString()});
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
    // The drive of a path is the mount point that is its longest leading directory.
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

void SelectForm::fillDriveList()
{
    // Every drive starts at its mount point, except the one holding the working directory,
    // which starts there. The browser shows the working directory when the window opens.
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

    {
        const QSignalBlocker blocker(Drive1);
        for (const Drive& d : m_drives)
            Drive1->addItem(displayName(d.mountPoint));
        Drive1->setCurrentIndex(m_chosenDrive);
    }

    const std::string& start = m_drives[std::size_t(m_chosenDrive)].currentDir;
    {
        const QSignalBlocker blocker(Dir1);
        if (!Dir1->setPath(start).ok())
            Dir1->setPath("/");
    }
    // The file list shows the same directory with "*.*"; start-up reads it without emptying
    // anything, since there is nothing to empty yet.
    m_fileListDir = Dir1->path();
    m_fileListPattern = text(FiltSt);
    std::vector<std::string> names;
    if (m_fs.listFiles(m_fileListDir, names).ok()) {
        names = fileListNames(std::move(names), m_fileListPattern);
        if (int(names.size()) > kMaxEntries)
            names.resize(kMaxEntries);
        m_nameModel->setNames(std::move(names));
    }
}

void SelectForm::ReadDirectory()
{
    setBusyPointer(Qt::WaitCursor);
    m_fileListDir = Dir1->path();
    m_fileListPattern = text(FiltSt);

    std::vector<std::string> names;
    const FsStatus status = m_fs.listFiles(m_fileListDir, names);
    if (!status.ok()) {
        // The directory vanished or its medium went away: the list is empty and the user
        // is told why; the program goes on.
        names.clear();
    }
    names = fileListNames(std::move(names), m_fileListPattern);
    bool truncated = false;
    if (int(names.size()) > kMaxEntries) {
        names.resize(kMaxEntries);
        truncated = true;
    }
    selectNone(NameList);
    m_nameModel->setNames(std::move(names));
    emptyRenameList();
    m_numberModel->clear();
    restorePointer();

    if (!status.ok()) {
        reportSystemFailure({status.code, status.sysErrno, m_fileListDir});
        return;
    }
    const std::string key = m_fileListDir + '\0' + m_fileListPattern;
    if (truncated && key != m_reportedTruncation) {
        m_prompter.show(windowTitle().toStdString(),
                        "This directory holds more than 32767 matching files; the file list "
                        "shows the first 32767.",
                        kStyleExclamationOk);
    }
    m_reportedTruncation = truncated ? key : std::string();
}

void SelectForm::Dir1_Change()
{
    const int drive = driveForPath(Dir1->path());
    if (drive >= 0)
        m_drives[std::size_t(drive)].currentDir = Dir1->path();
    ReadDirectory();
}

void SelectForm::Drive1_Change()
{
    const int chosen = Drive1->currentIndex();
    if (chosen < 0 || chosen >= int(m_drives.size()))
        return;
    m_chosenDrive = chosen;
    const std::string dir = m_drives[std::size_t(chosen)].currentDir;

    // 1. The file list goes to the drive's current directory; 2. so does the directory list,
    // whose change handler reads the file list.
    FsStatus status = m_fs.probeDirectory(dir);
    if (status.ok())
        status = Dir1->setPath(dir);
    if (!status.ok()) {
        m_pendingError = {status.code, status.sysErrno, dir};
        const std::int16_t answer = FileError();
        if (answer != kFileErrorShown) {
            // No message of the program's own: the platform's text, and the drive change
            // ends here. The drive list keeps the new drive.
            reportSystemFailure(m_pendingError);
            return;
        }
        // The drive change resumes after the failed step. The remaining file-system step
        // would fail the same way while the drive stays unavailable, so only the emptying of
        // the lists follows: one message, never a series of them.
    }
    // 3, 4.
    emptyRenameList();
    m_numberModel->clear();
}

void SelectForm::Dir1_KeyPress(int KeyAscii)
{
    if (KeyAscii != ' ')
        return;
    const std::string target = Dir1->highlightedPath();
    const FsStatus status = Dir1->setPath(target);
    if (!status.ok()) {
        reportSystemFailure({status.code, status.sysErrno, target});
        return;
    }
    ReadDirectory();
}

void SelectForm::FiltSt_Click()
{
    ReadDirectory();
}

void SelectForm::selectNone(QListView* view)
{
    view->selectionModel()->clearSelection();
}

} // namespace quillet
