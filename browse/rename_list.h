#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillet {

// The rename list: the names of the files to rename, in the order the user built, without
// duplicates, and the preview number of each beside it.
//
// Its rules are those of a one-by-one procedure: every chosen file is offered to the list in
// file-list order, each offer compares the name with every entry and rebuilds the whole
// number column, and a removal rebuilds the column after every row. That costs n^2 for n
// files. Nothing is drawn while a batch runs, so the user sees only the state after the last
// step; the list reaches that same state directly: a set of the listed rows answers
// "already listed?", the new names go in at once, and the column is rebuilt once when the
// procedure would have rebuilt it at least once.
class RenameList
{
public:
    // Rows are addressed with 16-bit indices.
    static constexpr int kMaxEntries = 32767;

    RenameList() = default;
    // The set's hash and comparison refer to this object's rows.
    RenameList(const RenameList&) = delete;
    RenameList& operator=(const RenameList&) = delete;

    const std::vector<std::string>& names() const { return m_names; }
    // The preview number of every row, as of the last rebuild of the column.
    const std::vector<double>& numbers() const { return m_numbers; }
    int count() const { return int(m_names.size()); }
    bool contains(std::string_view name) const;

    // What offering the chosen names of the file list (in file-list order) would do: the
    // names to append, whether the column is rebuilt (an offer that appends a name or finds
    // it listed rebuilds it; one refused by a full list changes nothing), and how many a
    // full list refuses. The names of the file list are distinct, so no two offers of one
    // batch clash and only the names listed before the batch are asked about.
    struct Offer
    {
        std::vector<std::string> added;
        bool redraw = false;
        int refused = 0;
    };
    Offer offer(const std::vector<std::string>& fileList, const std::vector<int>& chosen) const;
    void append(std::vector<std::string> added);

    // Removes the given rows (sorted ascending, unique); the others keep their order, exactly
    // as removing them one by one from the bottom does.
    void removeRows(const std::vector<int>& rows);

    // Empties the names and the number column.
    void clear();

    // Rebuilds the number column from the two parameter texts as they stand now; the column
    // is never recomputed on their edits.
    void redrawNumbers(std::string_view startText, std::string_view incrementText);

    // The number the last row gets (the increment check's input).
    std::int16_t lastNumber(std::string_view startText, std::string_view incrementText) const;

    // RENAME is offered while the list holds something.
    bool renameEnabled() const { return !m_names.empty(); }

    // After removing `rows` (sorted) with `top` the first visible row: the first visible row
    // that keeps the same entry, or the next one left when that entry went, as a removal one
    // row at a time would have scrolled the list.
    static int topAfterRemoval(int top, const std::vector<int>& rows, int countAfter);

    // The message a full list gives for `refused` files.
    static const char* const kFullTitle;
    static std::string fullText(int refused);
    // What a screen reader says after SELECT: how many files came in, how many the list holds,
    // and the key that reviews it.
    static std::string addedText(std::size_t added, std::size_t held);

private:
    // Brings the set up to date with rows appended since it was last asked.
    void index() const;

    // The set holds row numbers and is asked by name: hashing and comparing go through the
    // rows, so it keeps no second copy of any name. Rows are renumbered by a removal, which
    // drops the set; appended rows join it at the next question, so building a list in
    // batches indexes every name once.
    struct ByName
    {
        using is_transparent = void;
        const std::vector<std::string>* names;
        std::string_view of(std::size_t row) const { return (*names)[row]; }
        std::string_view of(std::string_view name) const { return name; }
        template <typename K> std::size_t operator()(const K& k) const
        {
            return std::hash<std::string_view>{}(of(k));
        }
        template <typename A, typename B> bool operator()(const A& a, const B& b) const
        {
            return of(a) == of(b);
        }
    };

    std::vector<std::string> m_names;
    std::vector<double> m_numbers;
    mutable std::unordered_set<std::size_t, ByName, ByName> m_listed{0, ByName{&m_names},
                                                                     ByName{&m_names}};
    mutable std::size_t m_indexed = 0; // rows 0 .. m_indexed - 1 are in m_listed
};

} // namespace quillet
