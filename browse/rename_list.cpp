/*
 * Holds the names to rename and answers whether a name is listed through a set of row numbers that
 * is filled only when asked. A batch goes through offer, which changes no row, and then append.
 * Neither append nor removeRows touches the number column, so redrawNumbers has to follow them.
 */
#include "browse/rename_list.h"

#include "rename/target_names.h"

#include <algorithm>
#include <iterator>

namespace quillet {

const char* const RenameList::kFullTitle = "RENAME LIST FULL";

void RenameList::index() const
{
    if (m_indexed == m_names.size())
        return;
    // Hashing a row number reads its name, so a row must be in m_names before it enters the set.
    m_listed.reserve(m_names.size());
    for (; m_indexed < m_names.size(); ++m_indexed)
        m_listed.insert(m_indexed);
}

bool RenameList::contains(std::string_view name) const
{
    index();
    return m_listed.find(name) != m_listed.end();
}

RenameList::Offer RenameList::offer(const std::vector<std::string>& fileList,
                                    const std::vector<int>& chosen) const
{
    Offer result;
    const std::size_t room = std::size_t(kMaxEntries - count());
    result.added.reserve(std::min(chosen.size(), room));
    for (int i : chosen) {
        const std::string& name = fileList[std::size_t(i)];
        // Asked before the room is checked, so a listed name counts as a redraw, not a refusal,
        // even when the list is full. With 32766 rows held, three new names give one added and two
        // refused.
        if (contains(name)) {
            result.redraw = true;
        } else if (result.added.size() < room) {
            result.added.push_back(name);
            result.redraw = true;
        } else {
            ++result.refused;
        }
    }
    return result;
}

void RenameList::append(std::vector<std::string> added)
{
    // Neither the limit nor duplicates are checked here; offer has already sorted those out.
    m_names.insert(m_names.end(), std::make_move_iterator(added.begin()),
                   std::make_move_iterator(added.end()));
}

void RenameList::removeRows(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    std::vector<std::string> kept;
    kept.reserve(m_names.size() - std::min(rows.size(), m_names.size()));
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // One forward pass suffices because rows ascend without repeats: rows 1 and 3 of a, b, c,
        // d, e leave a, c, e.
        if (next < rows.size() && std::size_t(rows[next]) == i) {
            ++next;
            continue;
        }
        kept.push_back(std::move(m_names[i]));
    }
    m_names = std::move(kept);
    // Later rows have moved up, so the stored row numbers no longer match their names.
    m_listed.clear();
    m_indexed = 0;
}

void RenameList::clear()
{
    m_names.clear();
    m_listed.clear();
    m_indexed = 0;
    m_numbers.clear();
}

void RenameList::redrawNumbers(std::string_view startText, std::string_view incrementText)
{
    m_numbers = previewValues(startText, incrementText, m_names.size());
}

std::int16_t RenameList::lastNumber(std::string_view startText,
                                    std::string_view incrementText) const
{
    return lastTargetNumber(startText, incrementText, m_names.size());
}

int RenameList::topAfterRemoval(int top, const std::vector<int>& rows, int countAfter)
{
    // Counts removed rows strictly above top. With top 5, rows 1, 3, 5 and 4 left, the result is
    // 3; an emptied list gives -1.
    const int removedAbove = int(std::lower_bound(rows.begin(), rows.end(), top) - rows.begin());
    return std::min(top - removedAbove, countAfter - 1);
}

std::string RenameList::addedText(std::size_t added, std::size_t held)
{
    auto files = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); };
    std::string text = files(added) + " added.  The rename list holds " + files(held) + ".";
    if (held > 0)
        text += "  Press F6 to review it.";
    return text;
}

std::string RenameList::fullText(int refused)
{
    if (refused == 1)
        return "The rename list holds at most 32767 files.\rThe file was not added.";
    return "The rename list holds at most 32767 files.\r" + std::to_string(refused) +
           " of the chosen files were not added.";
}

} // namespace quillet
