/*
 * Serves a list's rows to Qt views from one of two stores: names, or numbers with a formatter.
 * Number rows stay numbers while they are only shown; asking for names writes all of them out
 * beside the numbers, and an append or a partial removal turns them into plain names first.
 * Replacements and removals go through a model reset, which also empties the lookup index.
 */
#include "browse/name_list_model.h"

#include <iterator>

namespace quillet {

QString displayName(const std::string& name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const std::size_t row = std::size_t(index.row());
    // Formats just the requested row and keeps nothing; once names() has run, its stored text is
    // used instead.
    if (m_format && !m_namesWritten)
        return displayName(m_format(m_values[row]));
    return displayName(m_names[row]);
}

const std::vector<std::string>& NameListModel::names() const
{
    if (m_format && !m_namesWritten) {
        m_names.reserve(m_values.size());
        for (double v : m_values)
            m_names.push_back(m_format(v));
        m_namesWritten = true;
    }
    return m_names;
}

bool NameListModel::contains(std::string_view name) const
{
    if (count() == 0)
        return false;
    names();
    const auto nameAt = [this](int row) -> const std::string& { return m_names[std::size_t(row)]; };
    // Rows appended since the last question are indexed now, so an append costs nothing
    // until somebody asks.
    if (m_indexedRows < m_names.size()) {
        m_index.reserve(m_names.size());
        for (; m_indexedRows < m_names.size(); ++m_indexedRows)
            m_index.insert(int(m_indexedRows), nameAt);
    }
    return m_index.find(name, nameAt) != NameIndex::kNotFound;
}

void NameListModel::writeOutNumbers()
{
    if (!m_format)
        return;
    // Must run while the values and the formatter are still set. Texts and row count stay the
    // same, so views need no signal and indexed rows stay valid.
    names();
    m_values = {};
    m_format = nullptr;
    m_namesWritten = false;
}

void NameListModel::setNames(std::vector<std::string> names)
{
    beginResetModel();
    m_values = {};
    m_format = nullptr;
    m_namesWritten = false;
    m_names = std::move(names);
    m_index.clear();
    m_indexedRows = 0;
    endResetModel();
}

void NameListModel::setNumbers(std::vector<double> values, NumberFormat format)
{
    beginResetModel();
    m_names = {};
    m_values = std::move(values);
    m_format = format;
    m_namesWritten = false;
    m_index.clear();
    m_indexedRows = 0;
    endResetModel();
}

void NameListModel::append(std::vector<std::string> names)
{
    if (names.empty())
        return;
    writeOutNumbers();
    // Read after the write-out, since m_names can be empty while numbers are held. Qt takes an
    // inclusive last row: two names after three rows insert 3 to 4.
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
    writeOutNumbers();
    // One reset is far cheaper than thousands of single removals, and the views keep no
    // per-row state worth preserving across a removal.
    std::vector<std::string> kept;
    kept.reserve(m_names.size() - rows.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // Rows {1, 3} of five keep 0, 2 and 4. Unsorted {3, 1} would drop only row 3, as next
        // never moves past the 1.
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
    if (count() == 0)
        return;
    setNames({});
}

} // namespace quillet
