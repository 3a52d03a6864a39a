#pragma once

#include "dialogs/extension.h"
#include "platform/file_system.h"
#include "rename/file_error.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace quillet {

class DirListWidget;
class NameListModel;
class PatternEdit;
class Prompter;
class ReleaseButton;

// A failure of the rename run that the file-error box has no message for. It leaves
// RenameIt to the confirm step, which reports it with the platform's own text.
struct UnhandledFileFailure
{
    PendingError error;
};

// The main window. It owns all state of the program: the browser's lists, the rename list
// with its number column, and the three parameter boxes. QDialog gives it the default
// (Enter) and cancel (Esc) button roles.
class SelectForm : public QDialog
{
    Q_OBJECT
public:
    // `quit` ends the program (QApplication::quit in the program; tests record the call).
    SelectForm(FileSystem& fs, Prompter& prompter, std::function<void()> quit,
               QWidget* parent = nullptr);
    ~SelectForm() override;

    // The window's public operations.
    std::int16_t Confere();
    void AddToRenlist(bool ShiftDown);
    void EraseFromRenlist(bool ShiftDown);
    void IncrementError();
    std::string ExtractExtension(const std::string& Value);
    void ReadDirectory();
    void RenameIt();
    void ImprimaRodape(std::int16_t Index);
    void RedrawNumbers();
    bool ExistentOnList2(std::int16_t a);
    void AddIt(std::int16_t a);
    void Dir1_Change();

    // Explains the pending file-system failure; 0 when a message was shown, 3 otherwise.
    std::int16_t FileError();

    // The directory the file list shows, and the pattern it applies.
    const std::string& fileListDirectory() const { return m_fileListDir; }
    const std::string& fileListPattern() const { return m_fileListPattern; }

    // The extension dialog while it is open.
    Extension* extensionDialog() const { return m_extension; }

    // The most entries the rename list and the file list hold (16-bit indices).
    static constexpr int kMaxEntries = 32767;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Initialize();
    void createControls();
    void connectHandlers();
    void installHelp();

    // Handlers of the controls.
    void Drive1_Change();
    void Dir1_KeyPress(int KeyAscii);
    void FiltSt_Click();
    void NameList_DblClick();
    void Accept_MouseUp(Qt::KeyboardModifiers modifiers);
    void Desmarcar_MouseUp(Qt::KeyboardModifiers modifiers);
    void RenFiles_Click();
    void RenFiles_DblClick();
    void List1_Click();
    void Renomear_Click();
    void Command1_Click();
    void Cancelar_Click();

    // Reports a failure that no message of the program explains, with the platform's text.
    void reportSystemFailure(const PendingError& error);
    void fillDriveList();
    int driveForPath(const std::string& path) const;
    void setBusyPointer(Qt::CursorShape shape);
    void restorePointer();
    std::vector<int> selectedRows(QListView* view) const;
    // Every row of `view` with Shift held, else its selected rows; ascending.
    std::vector<int> chosenRows(QListView* view, bool ShiftDown) const;
    void emptyRenameList();
    std::string text(const QLineEdit* edit) const;
    // Reads `dir` and keeps the names matching `pattern`, in order and at most kMaxEntries;
    // `truncated` tells whether some were left out.
    FsStatus listFileList(const std::string& dir, const std::string& pattern,
                          std::vector<std::string>& names, bool& truncated);
    // Tells the user once that the file list shows only the first kMaxEntries names.
    void reportTruncation(bool truncated);
    // Points the file list at the directory list's directory with the pattern box's text and
    // reads it; reportFileList then tells the user about a failure or a cut list.
    FsStatus loadFileList(bool& truncated);
    void reportFileList(FsStatus status, bool truncated);
    void reportRenameListFull(int refused);

    FileSystem& m_fs;
    Prompter& m_prompter;
    std::function<void()> m_quit;
    PendingError m_pendingError;

    struct Drive
    {
        std::string mountPoint;
        std::string currentDir;
    };
    std::vector<Drive> m_drives;
    int m_chosenDrive = -1;

    std::string m_fileListDir;
    std::string m_fileListPattern;
    std::string m_reportedTruncation; // directory + pattern last reported as cut to the cap

    QPixmap m_background;
    QPointer<Extension> m_extension;

    QComboBox* Drive1 = nullptr;
    DirListWidget* Dir1 = nullptr;
    QListView* NameList = nullptr;
    PatternEdit* FiltSt = nullptr;
    QLineEdit* FinalPreffix = nullptr;
    QLineEdit* StNumber = nullptr;
    QLineEdit* IncrementValue = nullptr;
    ReleaseButton* Accept = nullptr;
    ReleaseButton* Desmarcar = nullptr;
    QPushButton* Renomear = nullptr;
    QPushButton* Cancelar = nullptr;
    QListView* List1 = nullptr;
    QListView* RenFiles = nullptr;
    QLabel* Rodape = nullptr;

    NameListModel* m_nameModel = nullptr;
    NameListModel* m_numberModel = nullptr;
    NameListModel* m_renModel = nullptr;
};

} // namespace quillet
