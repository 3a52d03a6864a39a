#include "app/release_button_widget.h"

#include <QMouseEvent>

namespace quillet {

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
