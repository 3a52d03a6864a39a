// The status line: every control explains itself when it gets the focus or the mouse moves
// over it.
#include "program/main_window_layout.h"
#include "program/status_help.h"
#include "ui/main_window.h"
#include "ui/release_button.h"
#include "ui/text_box_accessible.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace quillet {

void MainWindow::showHelp(std::int16_t index)
{
    showStatus(QString::fromStdString(statusHelpText(index)));
}

namespace {

struct HelpEntry
{
    MainWindowControl control;
    std::int16_t index;
    bool onFocus;
    bool onMouseMove;
    // What assistive technology calls the control: the label the background picture shows
    // beside it, or the button's caption.
    const char* accessibleName;
};

// Which control shows which text on which event. The drive list says nothing under the
// mouse, the number column nothing on the focus.
const HelpEntry kHelp[] = {
    {MainWindowControl::DriveList, 1, true, false, "Drive"},
    {MainWindowControl::DirectoryList, 2, true, true, "Directory"},
    {MainWindowControl::FileList, 3, true, true, "Source files"},
    {MainWindowControl::QuitButton, 4, true, true, "QUIT"},
    {MainWindowControl::PatternBox, 5, true, true, "filter"},
    {MainWindowControl::PrefixBox, 6, true, true, "prefix"},
    {MainWindowControl::StartBox, 7, true, true, "starting number"},
    {MainWindowControl::IncrementBox, 8, true, true, "increment"},
    {MainWindowControl::SelectButton, 9, true, true, "SELECT"},
    {MainWindowControl::UnselectButton, 10, true, true, "UNSELECT"},
    {MainWindowControl::NumberList, 11, false, true, "Numbers"},
    {MainWindowControl::RenameListView, 12, true, true, "Target files"},
    {MainWindowControl::RenameButton, 13, true, true, "RENAME"},
};

// The status line is a status bar to assistive technology, and its text is its name, so
// that a change of the text is announced.
class StatusLineAccessible : public QAccessibleWidget
{
public:
    explicit StatusLineAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// On Linux a combo box is named by its current text, and by a label's relation; the drive
// list has no label widget (its heading is in the picture), so it is named like the others
// and keeps its text as its value. A screen reader reads a combo box's value from its text
// (or from a selected child, which this interface has not), so the current drive is its
// text as well: it is then heard when the list gets the focus.
class DriveListAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DriveListAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return current();
        return QAccessibleWidget::text(t);
    }

    // The text interface: the current drive, read only.
    QString text(int startOffset, int endOffset) const override
    {
        return current().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(current().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        // One run over the whole text: a screen reader joins the runs to find what to read.
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}

private:
    QString current() const { return static_cast<const QComboBox*>(widget())->currentText(); }
};

// SELECT and UNSELECT act on the release, not on a click, so the Press action an assistive
// technology sends (a click) would do nothing: it acts as a release without Shift, on the
// chosen rows, as Space does.
class ReleaseButtonAccessible : public QAccessibleWidget
{
public:
    explicit ReleaseButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        auto* button = static_cast<ReleaseButton*>(widget());
        if (action == pressAction()) {
            if (button->isEnabled())
                emit button->keyActivated(Qt::NoModifier);
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        const QKeySequence key =
            QKeySequence::mnemonic(static_cast<const ReleaseButton*>(widget())->text());
        if (action == pressAction() && !key.isEmpty())
            return {key.toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty())
            return static_cast<const ReleaseButton*>(widget())->text().remove(QLatin1Char('&'));
        return own;
    }
};

QAccessibleInterface* mainWindowFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    // A QDialog, for the default and cancel buttons, but the program's main window: a
    // screen reader presents it as an application's frame, not as a dialog to answer.
    if (className == QLatin1String("quillet::MainWindow"))
        return new QAccessibleWidget(w, QAccessible::Window);
    if (className == QLatin1String("QLabel") &&
        w->objectName() == QLatin1String(mainWindowControl(MainWindowControl::StatusLine).name))
        return new StatusLineAccessible(w);
    if (className == QLatin1String("QComboBox") &&
        w->objectName() == QLatin1String(mainWindowControl(MainWindowControl::DriveList).name))
        return new DriveListAccessible(w);
    if (className == QLatin1String("quillet::ReleaseButton"))
        return new ReleaseButtonAccessible(w);
    return nullptr;
}

const char* const kIndexProperty = "quilletHelpIndex";
const char* const kOnFocusProperty = "quilletHelpOnFocus";
const char* const kOnMouseMoveProperty = "quilletHelpOnMouseMove";

std::optional<std::int16_t> helpIndexFor(const QObject* watched, const char* eventProperty)
{
    const QVariant index = watched->property(kIndexProperty);
    if (!index.isValid() || !watched->property(eventProperty).toBool())
        return std::nullopt;
    return std::int16_t(index.toInt());
}

// Only the focus moving to a control inside the window counts. When the window itself is
// activated again (after a message box, the extension dialog, or another program) or a popup
// closes, the control that had the focus gets it back without the user choosing it, and the
// status line keeps what the user last pointed at. The first showing is not an activation:
// QDialog hands the drive list, which took the focus while the window was still hidden, a
// Tab focus-in at once, so its text is there before the window system activates anything.
bool focusMovedWithinWindow(const QEvent* event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

void MainWindow::installHelp()
{
    for (const HelpEntry& entry : kHelp) {
        auto* w = findChild<QWidget*>(QString::fromLatin1(mainWindowControl(entry.control).name));
        w->setAccessibleName(QString::fromLatin1(entry.accessibleName));
        w->setAccessibleDescription(QString::fromStdString(statusHelpText(entry.index)));
        w->setProperty(kIndexProperty, int(entry.index));
        w->setProperty(kOnFocusProperty, entry.onFocus);
        w->setProperty(kOnMouseMoveProperty, entry.onMouseMove);
        w->installEventFilter(this);
        if (entry.onMouseMove) {
            // Moves without a button held are delivered only to widgets that track the mouse;
            // an item view gets them at its viewport, which takes the view's focus otherwise.
            w->setMouseTracking(true);
            if (auto* view = qobject_cast<QAbstractScrollArea*>(w)) {
                QWidget* viewport = view->viewport();
                viewport->setMouseTracking(true);
                viewport->setProperty(kIndexProperty, int(entry.index));
                viewport->setProperty(kOnMouseMoveProperty, true);
                viewport->installEventFilter(this);
            }
        }
    }
    m_statusLine->installEventFilter(this);
}

void MainWindow::installAccessibility()
{
    // Before any control exists: Qt makes a control's accessible interface the first time
    // anything about it changes, and keeps it.
    static const bool installed = [] {
        QAccessible::installFactory(mainWindowFactory);
        return true;
    }();
    (void)installed;
    installTextBoxAccessibility();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Showing a text never stops an event: it goes on to the control's own handler. The one
    // event taken away is a wheel turn over the drive list while it lacks the focus.
    if (watched == m_statusLine) {
        if (event->type() == QEvent::MouseButtonPress)
            showHelp(14);
        return QDialog::eventFilter(watched, event);
    }
    // The drive list changes its drive under a wheel turn, which empties the rename list: a
    // user scrolling past it on the way to another list must not lose the order built, so it
    // takes the wheel only while it has the focus.
    if (watched == static_cast<QObject*>(m_driveList) && event->type() == QEvent::Wheel &&
        !m_driveList->hasFocus())
        return true;
    // A disabled control receives no mouse events, so it shows nothing either.
    if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isEnabled())
        return QDialog::eventFilter(watched, event);
    std::optional<std::int16_t> index;
    if (event->type() == QEvent::FocusIn && focusMovedWithinWindow(event))
        index = helpIndexFor(watched, kOnFocusProperty);
    else if (event->type() == QEvent::MouseMove)
        index = helpIndexFor(watched, kOnMouseMoveProperty);
    if (index)
        showHelp(*index);
    if (event->type() == QEvent::FocusIn)
        if (auto* view = qobject_cast<QAbstractItemView*>(watched))
            presentCurrentRowLater(view);
    return QDialog::eventFilter(watched, event);
}

void MainWindow::presentCurrentRowLater(QAbstractItemView* view)
{
    // A list that gets the focus tells assistive technology of its current row before it
    // tells of itself, so a screen reader names the list and not the row the arrows start
    // from. Told again once the focus has settled, the row is what is heard last.
    QTimer::singleShot(0, view, [view = QPointer<QAbstractItemView>(view)] {
        if (!view || !view->hasFocus() || !view->currentIndex().isValid())
            return;
        QAccessibleEvent focus(view.data(), QAccessible::Focus);
        focus.setChild(view->currentIndex().row());
        QAccessible::updateAccessibility(&focus);
    });
}

} // namespace quillet
