// The status line: every control explains itself when it gets the focus or the mouse moves
// over it.
#include "app/main_window_layout.h"
#include "app/rodape_text.h"
#include "app/select_form.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <algorithm>
#include <optional>

namespace quillet {

void SelectForm::ImprimaRodape(std::int16_t Index)
{
    showStatusText(RodapeText(Index));
}

void SelectForm::showStatusText(const std::string& text)
{
    Rodape->setText(QString::fromStdString(text));
    // Announced to assistive technology: the status line's text is its name.
    QAccessibleEvent changed(Rodape, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    // Left, top and width stay; the height follows the lines the text wraps onto, growing
    // downward and shrinking again. An empty text has no height for a width: keep one line.
    const int width = Rodape->width();
    Rodape->resize(width, std::max(Rodape->fontMetrics().height(), Rodape->heightForWidth(width)));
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
    {MainWindowControl::Drive1, 1, true, false, "Drive"},
    {MainWindowControl::Dir1, 2, true, true, "Directory"},
    {MainWindowControl::NameList, 3, true, true, "Source files"},
    {MainWindowControl::Cancelar, 4, true, true, "QUIT"},
    {MainWindowControl::FiltSt, 5, true, true, "filter"},
    {MainWindowControl::FinalPreffix, 6, true, true, "prefix"},
    {MainWindowControl::StNumber, 7, true, true, "starting number"},
    {MainWindowControl::IncrementValue, 8, true, true, "increment"},
    {MainWindowControl::Accept, 9, true, true, "SELECT"},
    {MainWindowControl::Desmarcar, 10, true, true, "UNSELECT"},
    {MainWindowControl::List1, 11, false, true, "Numbers"},
    {MainWindowControl::RenFiles, 12, true, true, "Target files"},
    {MainWindowControl::Renomear, 13, true, true, "RENAME"},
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
// and keeps its text as its value.
class DriveListAccessible : public QAccessibleWidget
{
public:
    explicit DriveListAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<const QComboBox*>(widget())->currentText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* mainWindowFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (className == QLatin1String("QLabel") &&
        w->objectName() == QLatin1String(mainWindowControl(MainWindowControl::Rodape).name))
        return new StatusLineAccessible(w);
    if (className == QLatin1String("QComboBox") &&
        w->objectName() == QLatin1String(mainWindowControl(MainWindowControl::Drive1).name))
        return new DriveListAccessible(w);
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

void SelectForm::installHelp()
{
    for (const HelpEntry& entry : kHelp) {
        auto* w = findChild<QWidget*>(QString::fromLatin1(mainWindowControl(entry.control).name));
        w->setAccessibleName(QString::fromLatin1(entry.accessibleName));
        w->setAccessibleDescription(QString::fromStdString(RodapeText(entry.index)));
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
    Rodape->installEventFilter(this);
}

void SelectForm::installAccessibility()
{
    // Before any control exists: Qt makes a control's accessible interface the first time
    // anything about it changes, and keeps it.
    static const bool installed = [] {
        QAccessible::installFactory(mainWindowFactory);
        return true;
    }();
    (void)installed;
}

bool SelectForm::eventFilter(QObject* watched, QEvent* event)
{
    // Every branch only shows a text and lets the event go on to the control's own handler.
    if (watched == Rodape) {
        if (event->type() == QEvent::MouseButtonPress)
            ImprimaRodape(14);
        return QDialog::eventFilter(watched, event);
    }
    // The drive list changes its drive under a wheel turn, which empties the rename list: a
    // user scrolling past it on the way to another list must not lose the order built, so it
    // takes the wheel only while it has the focus.
    if (watched == static_cast<QObject*>(Drive1) && event->type() == QEvent::Wheel &&
        !Drive1->hasFocus())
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
        ImprimaRodape(*index);
    return QDialog::eventFilter(watched, event);
}

} // namespace quillet
