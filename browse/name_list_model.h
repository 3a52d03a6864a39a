#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace quillet {

// The rows of one of the window's lists, kept as native bytes. Names are decoded only to be
// shown (invalid UTF-8 becomes replacement characters), so what the program later renames is
// exactly what the directory held.
class NameListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<std::string>& names() const { return m_names; }
    const std::string& name(int row) const { return m_names[std::size_t(row)]; }
    int count() const { return int(m_names.size()); }

    // Replaces every row at once (one reset, however many rows).
    void setNames(std::vector<std::string> names);
    // Appends rows at the end in one insertion.
    void append(std::vector<std::string> names);
    // Removes the given rows; `rows` must be sorted ascending and unique.
    void removeRowsSorted(const std::vector<int>& rows);
    void clear();

private:
    std::vector<std::string> m_names;
};

QString displayName(const std::string& name);

} // namespace quillet
