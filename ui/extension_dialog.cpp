#include "ui/extension_dialog.h"

#include "program/extension_dialog_layout.h"
#include "ui/fonts.h"
#include "ui/text_box_accessible.h"
#include "ui/twips.h"
#include "ui/window_placement.h"

#include <QFont>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <limits>

namespace quillet {

namespace {

QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

} // namespace

ExtensionDialog::ExtensionDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    installTextBoxAccessibility();
    setObjectName(QStringLiteral("extensionDialog"));
    setWindowTitle(QStringLiteral("EXTENSION FILE NAME"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(false);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    const TwipsPerPixel tpp = twipsPerPixel(screen());
    auto place = [tpp](QWidget* w, ExtensionControl id) {
        const LayoutRow<ExtensionControl>& row = extensionControl(id);
        w->setObjectName(QString::fromLatin1(row.name));
        w->setGeometry(twipsToPixels(row.twips, tpp));
    };

    // Created in tab order, so the focus chain needs no further set-up for the three
    // controls that take the focus.
    m_extensionBox = new QLineEdit(this);
    // The "(up to 255 characters)" beside the box is advice only; the box itself takes any
    // length, and a name the file system refuses is reported by the run.
    m_extensionBox->setMaxLength(std::numeric_limits<int>::max());
    place(m_extensionBox, ExtensionControl::ExtensionBox);

    m_renameButton = new QPushButton(QStringLiteral("&RENAME"), this);
    m_renameButton->setFont(arialFont(9.75, true));
    m_renameButton->setDefault(true);
    place(m_renameButton, ExtensionControl::RenameButton);

    m_cancelButton = new QPushButton(QStringLiteral("&CANCEL"), this);
    m_cancelButton->setFont(arialFont(9.75, false));
    place(m_cancelButton, ExtensionControl::CancelButton);

    // The labels, in their tab positions after the three controls that take the focus.
    struct LabelText
    {
        ExtensionControl id;
        const char* text;
        double points;
        bool bold;
        bool centred;
    };
    const LabelText labels[] = {
        {ExtensionControl::LengthNote, "(up to 255 characters)", 8.25, false, false},
        {ExtensionControl::KeepNote,
         "FILL THIS BOX WITH AN ASTERISK IF YOU WANT TO KEEP THE EXTENSION UNTOUCHED.", 9, false,
         false},
        {ExtensionControl::EmptyNote,
         "IF YOU LEAVE THIS BOX EMPTY THE PROGRAM WILL GENERATE TARGET FILES WITHOUT EXTENSION", 9,
         false, false},
        {ExtensionControl::Heading, "What To Do ?", 18, true, true},
        {ExtensionControl::Instruction,
         "Rename the files sequentially and use the following name as extension to the target "
         "file(s) name",
         9.75, true, false},
    };
    for (const LabelText& row : labels) {
        QLabel* label =
            makeLabel(this, QString::fromLatin1(row.text), arialFont(row.points, row.bold),
                      (row.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        place(label, row.id);
        if (row.id == ExtensionControl::Instruction) {
            // The text box is named by the question above it, and the notes beside and below
            // it describe it.
            label->setBuddy(m_extensionBox);
            m_extensionBox->setAccessibleName(label->text());
        }
    }
    m_extensionBox->setAccessibleDescription(
        QStringLiteral("(up to 255 characters) FILL THIS BOX WITH AN ASTERISK IF YOU WANT TO KEEP "
                       "THE EXTENSION UNTOUCHED. IF YOU LEAVE THIS BOX EMPTY THE PROGRAM WILL "
                       "GENERATE TARGET FILES WITHOUT EXTENSION"));

    setTabOrder(m_extensionBox, m_renameButton);
    setTabOrder(m_renameButton, m_cancelButton);

    // The designed client area; showCentred() gives the window its run-time outer size.
    setFixedSize(twipsToPixels(kExtensionClient, tpp).size());

    connect(m_renameButton, &QPushButton::clicked, this, &ExtensionDialog::confirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &ExtensionDialog::cancel);

    resetExtensionBox();
}

void ExtensionDialog::resetExtensionBox()
{
    m_extensionBox->setText(QStringLiteral("*"));
    // Selected, as a dialog's first text box is when it gets the focus: Enter keeps "*",
    // and typing replaces it rather than appending to it.
    m_extensionBox->selectAll();
    m_extensionBox->setFocus(Qt::OtherFocusReason);
}

void ExtensionDialog::showCentred()
{
    setOuterGeometryCentred(this, toQSize(kExtensionOuter));
    // The window manager frames the window only after the first show; an open dialog keeps
    // its frame, and a keeper installed then would wait for a show that never comes.
    if (!isVisible())
        keepOuterGeometry(this, toQSize(kExtensionOuter));
    show();
    raise();
    activateWindow();
}

void ExtensionDialog::unload()
{
    // close() runs the same path as Esc and the close box: QDialog turns the close event into
    // reject(), which hides the dialog, and WA_DeleteOnClose deletes it.
    close();
}

void ExtensionDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Without a window manager nobody hands the keyboard on when a window goes: X gives it to
    // the root window, and the main window takes no keys until it is clicked. The window the
    // dialog came from takes it back, as a window manager would give it. A hide the window
    // system did itself (a minimise) leaves the focus where the window manager put it.
    if (event->spontaneous())
        return;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && owner->isVisible()) {
        owner->raise();
        owner->activateWindow();
    }
}

std::string ExtensionDialog::extensionText() const
{
    return m_extensionBox->text().toStdString();
}

void ExtensionDialog::confirm()
{
    emit confirmed();
}

void ExtensionDialog::cancel()
{
    unload();
}

} // namespace quillet
