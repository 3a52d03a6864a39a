#include "ui/drive_list_model.h"

namespace quillet {

int DriveListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant DriveListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_names.size()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return m_names[index.row()];
    return {};
}

void DriveListModel::setNames(const QStringList& names)
{
    if (names == m_names)
        return;
    if (m_names.isEmpty() || names.isEmpty()) {
        // The first reading, or nothing left: nothing shown to keep.
        beginResetModel();
        m_names = names;
        endResetModel();
        return;
    }
    // Rows inserted or removed before the current one would move the combo box's current row,
    // and it announces every such move as a new current drive. A change of layout moves the
    // rows the views hold to the drives' new places instead; a drive gone leaves its row.
    emit layoutAboutToBeChanged();
    const QModelIndexList held = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(held.size());
    for (const QModelIndex& index : held) {
        const qsizetype row = names.indexOf(m_names[index.row()]);
        moved.push_back(row < 0 ? QModelIndex() : createIndex(int(row), 0));
    }
    m_names = names;
    changePersistentIndexList(held, moved);
    emit layoutChanged();
}

} // namespace quillet
