#include "app/release_button.h"

#include <QMouseEvent>

namespace quillet {

bool ReleaseButton::event(QEvent* event)
{
    // Qt's access key only clicks a button (the focus moves only when the key is ambiguous);
    // here the access key is a way to reach the button, so it takes the focus too.
    if (event->type() == QEvent::Shortcut && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::ShortcutFocusReason);
    return QPushButton::event(event);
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
