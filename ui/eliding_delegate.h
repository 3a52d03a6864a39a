#pragma once

#include <QStyledItemDelegate>

namespace quillet {

// Draws a row as wide as its list and no wider: a long name ends in "…" in every list,
// whatever name came first, and no list grows a horizontal scroll bar. A list that scrolled
// sideways would be a row shorter than the list beside it, and the rename list and its
// number column must show the same rows at every scroll position.
class ElidingDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace quillet
