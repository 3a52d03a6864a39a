#include "ui/eliding_delegate.h"

namespace quillet {

QSize ElidingDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // No width of its own: a list lays out a row across its whole width anyway, and the text
    // is elided to fit that when painted.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(1);
    return size;
}

} // namespace quillet
