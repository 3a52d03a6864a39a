#include "browse/name_list_model.h"

#include <iterator>

namespace quillet {

QString displayName(const std::string& name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_names.size()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return displayName(m_names[std::size_t(index.row())]);
    return {};
}

void NameListModel::setNames(std::vector<std::string> names)
{
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

void NameListModel::append(std::vector<std::string> names)
{
    if (names.empty())
        return;
    const int first = int(m_names.size());
    beginInsertRows(QModelIndex(), first, first + int(names.size()) - 1);
    m_names.insert(m_names.end(), std::make_move_iterator(names.begin()),
                   std::make_move_iterator(names.end()));
    endInsertRows();
}

void NameListModel::removeRowsSorted(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    if (int(rows.size()) == count()) {
        clear();
        return;
    }
    // One reset is far cheaper than thousands of single removals, and the views keep no
    // per-row state worth preserving across a removal.
    std::vector<std::string> kept;
    kept.reserve(m_names.size() - rows.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (next < rows.size() && std::size_t(rows[next]) == i) {
            ++next;
            continue;
        }
        kept.push_back(std::move(m_names[i]));
    }
    setNames(std::move(kept));
}

void NameListModel::clear()
{
    if (m_names.empty())
        return;
    setNames({});
}

} // namespace quillet
