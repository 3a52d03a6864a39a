#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace quillet {

// The last stop before a renaming run: the user types the extension rule into extensionBox
// ("*" keeps each file's own extension, an empty text drops it, anything else is used for
// every target) and presses RENAME or CANCEL.
//
// The dialog is non-modal and deletes itself when it is closed (CANCEL, Esc, the window
// manager's close box, or unload()), so whoever keeps it holds a QPointer and a new opening
// after a close builds a new dialog, which starts again with "*". RENAME only emits
// confirmed(): the run reads extensionText() once, as it starts, while the dialog stays open,
// and unloads the dialog when it is over. However it goes, the window it was opened from is
// activated again.
class ExtensionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExtensionDialog(QWidget* parent = nullptr);

    // Sizes the window to its outer size of 552 x 307 pixels, centres it on its screen,
    // shows it without making it modal and brings it to the front. Safe to call again on an
    // open dialog: it keeps its text.
    void showCentred();

    // Closes the dialog; it deletes itself once control is back in the event loop.
    void unload();

    // The extension text as typed, untrimmed. The text box holds Unicode; file names on
    // this system are UTF-8 bytes, so that is the form the rename needs.
    std::string extensionText() const;

    QLineEdit* extensionBox() const { return m_extensionBox; }

signals:
    void confirmed();

protected:
    void hideEvent(QHideEvent* event) override;

private slots:
    void confirm();
    void cancel();

private:
    void resetExtensionBox();

    QLineEdit* m_extensionBox = nullptr;
    QPushButton* m_renameButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace quillet
