#include "ui/row_list_view.h"

#include <QAbstractItemDelegate>
#include <QStyleOptionViewItem>

namespace quillet {

RowListView::RowListView(QWidget* parent) : QListView(parent)
{
    setUniformItemSizes(true);
}

void RowListView::doItemsLayout()
{
    // The row Qt measures for uniform sizes: the last. The delegates of these lists give rows
    // no width of their own (a row spans the list), so the grid is one pixel wide as well.
    const QAbstractItemModel* rows = model();
    if (rows && rows->rowCount(rootIndex()) > 0) {
        const QModelIndex last =
            rows->index(rows->rowCount(rootIndex()) - 1, modelColumn(), rootIndex());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QSize grid(1, itemDelegateForIndex(last)->sizeHint(option, last).height());
        if (grid.height() > 0 && grid != gridSize())
            setGridSize(grid);
    }
    QListView::doItemsLayout();
}

} // namespace quillet
