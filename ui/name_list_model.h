#pragma once

#include <QAbstractListModel>
#include <functional>
#include <string>
#include <vector>

namespace quillet {

// One of the window's lists as its view reads it: rows owned elsewhere (the source browser's
// file list, the rename list's names or its preview numbers), kept as native bytes and
// decoded only to be shown (invalid UTF-8 becomes replacement characters), so what the
// program later renames is exactly what the directory held.
//
// The owner changes its rows only between a begin and an end call of this model, so that
// the views hear of every change before and after it.
class NameListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Rows that are names.
    NameListModel(const std::vector<std::string>& names, QObject* parent);

    // Rows that are numbers, each written by `format` only when it is shown or its text is
    // asked for: a column of tens of thousands of numbers then formats only the rows on
    // screen, and keeps one double a row instead of a string.
    using NumberFormat = std::string (*)(double);
    NameListModel(const std::vector<double>& numbers, NumberFormat format, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The view asks for an index of every row each time it lays the list out (tens of
    // thousands after a change of directory): answered without the general checks' calls.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // What a row tells of itself in its tooltip and to assistive technology, worked out only
    // when asked; without it, a row's tooltip is its whole text.
    using Description = std::function<std::string(int row)>;
    void setDescription(Description description) { m_description = std::move(description); }

    int count() const;
    // The text of row `row`, and of every row (native bytes).
    std::string text(int row) const;
    std::vector<std::string> texts() const;

    // Around a change that may replace every row (one reset, however many rows).
    void beginReplace() { beginResetModel(); }
    void endReplace() { endResetModel(); }
    // Around appending `added` rows at the end (one insertion).
    void beginAppend(int added);
    void endAppend();

private:
    const std::vector<std::string>* m_names = nullptr;
    const std::vector<double>* m_numbers = nullptr;
    NumberFormat m_format = nullptr;
    Description m_description;
    bool m_appending = false;
};

QString displayName(const std::string& name);

} // namespace quillet
