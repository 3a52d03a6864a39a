#pragma once

#include "browse/rename_list.h"
#include "browse/source_browser.h"
#include "platform/mount_table_watch.h"
#include "rename/name_preview.h"
#include "rename/rename_session.h"
#include "ui/extension_dialog.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractItemView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace quillet {

class Announcer;
class DirectoryListWidget;
class DriveListModel;
class FileDropView;
class FileSystem;
class Journal;
class NameListModel;
class PatternEdit;
class Prompter;
class ReleaseButton;

// The main window: its controls and their wiring. What the controls do belongs to the source
// browser, the rename list and the rename session, which own their state and rules; each
// operation below hands over to them and shows what they report. QDialog gives the window
// the default (Enter) and cancel (Esc) button roles.
class MainWindow : public QDialog, private SourceBrowser::View
{
    Q_OBJECT
public:
    // `quit` ends the program (QApplication::quit in the program; tests record the call).
    MainWindow(FileSystem& fs, Prompter& prompter, std::function<void()> quit,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's operations.
    void addToRenameList(bool allRows);
    void removeFromRenameList(bool allRows);
    void showIncrementError();
    void readDirectory();
    void showHelp(std::int16_t index);
    void redrawNumbers();

    // The controls' handlers.
    void changeDrive();
    void followMountTable();
    void changeDirectory();
    void openDirectoryEntry(int row);
    void typeInDirectoryList(int key);
    void applyPattern();
    void addSelectedFiles();
    void selectReleased(Qt::KeyboardModifiers modifiers);
    void unselectReleased(Qt::KeyboardModifiers modifiers);
    void alignNumbersWithNames();
    void removeSelectedFiles();
    void addDroppedFiles(const std::vector<std::string>& paths);
    void alignNamesWithNumbers();
    void openExtensionDialog();
    void startRun();
    void quitProgram();

    // The directory the file list shows, and the pattern it applies.
    const std::string& fileListDirectory() const { return m_browser.fileListDirectory(); }
    const std::string& fileListPattern() const { return m_browser.fileListPattern(); }

    // The extension dialog while it is open.
    ExtensionDialog* extensionDialog() const { return m_extension; }

    // Where runs are journaled, so that Ctrl+Z and the start-up can put them back. Without
    // one, runs are not journaled.
    void setJournal(Journal* journal) { m_journal = journal; }
    // While the splash is up: looks ahead for runs that were interrupted, so that the window
    // on screen reads the journals again only when there is something to ask about.
    void readInterruptedRuns();
    // Once the window is on screen: asks about runs that were interrupted.
    void checkInterruptedRuns();
    // Ctrl+Z: offers to put back the newest run.
    void undoRun();
    // F6: the focus into the rename list, where the arrows move from row to row, and back to
    // the control it came from.
    void toggleRenameListReview();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initializeControls();
    void createControls();
    void connectHandlers();
    void installHelp();
    static void installAccessibility();
    // After the focus moved into `view`: its current row is told to assistive technology.
    static void presentCurrentRowLater(QAbstractItemView* view);

    // SourceBrowser::View: the browser's state shown in the controls.
    void drivesChanged() override;
    void directoryListChanged() override;
    void fileListAboutToChange() override;
    void fileListChanged() override;
    void renameListVoided() override;
    void setBusy(bool busy) override;
    std::string patternText() const override;
    void runWork(const std::function<void()>& work) override;

    // The rows of `view` the user chose: every row with Shift held, else the selected ones;
    // ascending.
    std::vector<int> chosenRows(QListView* view, bool allRows) const;
    void emptyRenameList();
    void previewParametersChanged();
    // Offers rows of the file list, in the given order, as SELECT does.
    void addRows(const std::vector<int>& rows);
    bool numbersGoBelowZero();
    // The job the boxes and the rename list describe now.
    RenameJob currentJob() const;
    // Tells the user where a run of `session` is bound to stop, if anywhere, and takes the
    // answer: false when nothing is to be renamed.
    bool confirmClash(RenameSession& session);
    // Runs `session` on the work thread, showing its progress, and tells the user how it
    // ended.
    RunEnding run(RenameSession& session);
    // After a run that did not complete: the rename list keeps the rows not renamed, and
    // the starting number moves on.
    void keepRowsLeft(const RenameSession& session);
    // Shows `status` in the status line, as the help texts are shown.
    void showStatus(const QString& status);
    // A result the user is to hear wherever the focus is: shown in the status line and
    // announced.
    void showResult(const QString& result);
    void closeExtension();

    FileSystem& m_fs;
    Prompter& m_prompter;
    std::function<void()> m_quit;

    SourceBrowser m_browser;
    posix::MountTableWatch m_mountWatch;
    RenameList m_renameList;
    NamePreview m_preview;
    // QUIT or a close box during a run: the program ends once the run has stopped.
    bool m_quitAfterRun = false;
    // The lists are being read again after a recovery or a put back, and a stop asked of
    // that reading (Esc, QUIT, a close box) quits once it is done.
    void readAfterRecovery();
    bool m_readingQuits = false;
    bool m_quitAfterReading = false;
    bool m_running = false;
    bool m_drivesStale = false; // the mount table changed during a run
    Journal* m_journal = nullptr;
    std::optional<bool> m_interruptedRunsAhead; // what readInterruptedRuns found

    QPixmap m_background;
    QPointer<ExtensionDialog> m_extension;

    QComboBox* m_driveList = nullptr;
    DirectoryListWidget* m_directoryList = nullptr;
    QListView* m_fileList = nullptr;
    PatternEdit* m_patternBox = nullptr;
    QLineEdit* m_prefixBox = nullptr;
    QLineEdit* m_startBox = nullptr;
    QLineEdit* m_incrementBox = nullptr;
    ReleaseButton* m_selectButton = nullptr;
    ReleaseButton* m_unselectButton = nullptr;
    QPushButton* m_renameButton = nullptr;
    QPushButton* m_quitButton = nullptr;
    QListView* m_numberList = nullptr;
    FileDropView* m_renameListView = nullptr;
    QLabel* m_statusLine = nullptr;
    Announcer* m_announcer = nullptr;
    DriveListModel* m_driveModel = nullptr;
    // Where F6 came from into the rename list, and goes back to.
    QPointer<QWidget> m_focusBeforeReview;

    NameListModel* m_nameModel = nullptr;
    NameListModel* m_numberModel = nullptr;
    NameListModel* m_renModel = nullptr;
};

} // namespace quillet
