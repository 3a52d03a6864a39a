#pragma once

#include "browse/name_index.h"

#include <QAbstractListModel>
#include <string>
#include <string_view>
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

    const std::vector<std::string>& names() const;
    const std::string& name(int row) const { return names()[std::size_t(row)]; }
    int count() const { return int(m_format ? m_values.size() : m_names.size()); }

    // Whether a row holds `name`. For lists of distinct names (the rename list): questions
    // are answered from an index of the rows, which takes in appended rows at the next
    // question and is dropped by any other change, so adding n names in batches costs one
    // pass over them, not one per batch.
    bool contains(std::string_view name) const;

    // Replaces every row at once (one reset, however many rows).
    void setNames(std::vector<std::string> names);

    // Replaces every row with numbers, each written by `format` only when it is shown or its
    // text is asked for: rebuilding a column of tens of thousands of numbers then formats
    // only the rows on screen, and keeps one double a row instead of a string.
    using NumberFormat = std::string (*)(double);
    void setNumbers(std::vector<double> values, NumberFormat format);

    // Appends rows at the end in one insertion.
    void append(std::vector<std::string> names);
    // Removes the given rows; `rows` must be sorted ascending and unique.
    void removeRowsSorted(const std::vector<int>& rows);
    void clear();

private:
    // Turns number rows into name rows of the same texts, so that names can be changed.
    void writeOutNumbers();

    // The rows as names. While the model holds numbers (m_format set), m_names is empty
    // until names() writes them all out once.
    mutable std::vector<std::string> m_names;
    std::vector<double> m_values;
    NumberFormat m_format = nullptr;
    mutable bool m_namesWritten = false;

    mutable NameIndex m_index;
    mutable std::size_t m_indexedRows = 0; // rows 0 .. m_indexedRows - 1 are in m_index
};

QString displayName(const std::string& name);

} // namespace quillet
