/*
 * Serves list rows straight from a vector the model points to but does not own, holding either
 * names or numbers, so that vector must outlive the model. Exactly one of the two pointers is set,
 * and it picks the source in count(), text() and data(). The row count is read live from the
 * vector, which is why beginAppend() must run before the vector grows.
 */
#include "ui/name_list_model.h"

namespace quillet {

QString displayName(const std::string& name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

NameListModel::NameListModel(const std::vector<std::string>& names, QObject* parent)
    : QAbstractListModel(parent), m_names(&names)
{
}

NameListModel::NameListModel(const std::vector<double>& numbers, NumberFormat format,
                             QObject* parent)
    : QAbstractListModel(parent), m_numbers(&numbers), m_format(format)
{
}

int NameListModel::count() const
{
    return int(m_names ? m_names->size() : m_numbers->size());
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QModelIndex NameListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || row >= count() || column != 0 || parent.isValid())
        return {};
    return createIndex(row, 0);
}

std::string NameListModel::text(int row) const
{
    // Nothing checks the range here: `row` must lie from 0 to count() - 1.
    return m_names ? (*m_names)[std::size_t(row)] : m_format((*m_numbers)[std::size_t(row)]);
}

std::vector<std::string> NameListModel::texts() const
{
    std::vector<std::string> all;
    all.reserve(std::size_t(count()));
    for (int r = 0; r < count(); ++r)
        all.push_back(text(r));
    return all;
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (m_description && (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole))
        return displayName(m_description(index.row()));
    // The whole name in a tooltip too: a long one is cut short in the row.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)
        return {};
    const std::size_t row = std::size_t(index.row());
    return displayName(m_names ? (*m_names)[row] : m_format((*m_numbers)[row]));
}

void NameListModel::beginAppend(int added)
{
    m_appending = added > 0;
    // With 10 rows held and 3 to add, this announces rows 10 to 12. For none to add, the last row
    // would come before the first, so both calls are skipped.
    if (m_appending)
        beginInsertRows(QModelIndex(), count(), count() + added - 1);
}

void NameListModel::endAppend()
{
    if (m_appending)
        endInsertRows();
    m_appending = false;
}

} // namespace quillet
