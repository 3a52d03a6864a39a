/*
 * Emits clicked() after QLineEdit has handled a left-button release that lands inside the box.
 */
#include "ui/pattern_edit.h"

#include <QMouseEvent>

namespace quillet {

void PatternEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace quillet
