#include "ui/release_button.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quillet {

bool ReleaseButton::event(QEvent* event)
{
    // The access key reaches the button and acts on it, with Shift as it is held now
    // (Alt+Shift+S acts on all rows, Alt+S on the chosen ones).
    if (event->type() == QEvent::Shortcut && isEnabled() && focusPolicy() != Qt::NoFocus) {
        setFocus(Qt::ShortcutFocusReason);
        emit keyActivated(QGuiApplication::queryKeyboardModifiers());
        return true;
    }
    return QPushButton::event(event);
}

void ReleaseButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        // Enter on the focused button acts on it instead of pressing the window's default.
        event->accept();
        if (!event->isAutoRepeat())
            emit keyActivated(event->modifiers());
        return;
    }
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceDown = true;
        m_spaceModifiers = event->modifiers();
    }
    QPushButton::keyPressEvent(event);
}

void ReleaseButton::keyReleaseEvent(QKeyEvent* event)
{
    // Space acts when it is let go, as a button's click does.
    const bool act = event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_spaceDown;
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        m_spaceDown = false;
    // Shift counts when it was held as Space went down, also when it is let go first.
    const Qt::KeyboardModifiers modifiers = event->modifiers() | m_spaceModifiers;
    QPushButton::keyReleaseEvent(event);
    if (act && isEnabled())
        emit keyActivated(modifiers);
}

void ReleaseButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    // Accept the other buttons too, so that their release is delivered here.
    event->accept();
}

void ReleaseButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool over = rect().contains(event->position().toPoint());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
        QPushButton::mouseReleaseEvent(event);
    else
        event->accept();
    if (over && isEnabled())
        emit mouseReleased(modifiers);
}

} // namespace quillet
