/*
 * Supplies fixed English help texts, one set looked up by number in a constant table and one text
 * returned directly. The two functions share no state and may be called in any order; each result
 * is a new string that the caller owns.
 */
#include "program/status_help.h"

#include <array>

namespace quillet {

// A text's position in the table is its index less one, so inserting or reordering entries changes
// what existing indexes show. The array size is written out: with fewer than 14 texts the rest
// would be null pointers, which must not be turned into a std::string.
std::string statusHelpText(std::int16_t index)
{
    // Spacing and punctuation are part of the texts: two or three blanks between sentences,
    // and some end without a full stop.
    static const std::array<const char*, 14> texts = {
        "Choose the disk drive... Use arrow keys or mouse",
        "Choose the directory... Double click on directory or use arrows to move and space "
        "to select.",
        "Click or double-click on file(s) to select (multiple selections allowed using SHIFT "
        "or CONTROL).  Use arrows with SHIFT for multiple selections using the keyboard.",
        "Click here to quit.",
        "use filter parameters to see only matching file(s)...   Click on the box to type a "
        "pattern and click again to process",
        "Fill with a name to be used as a prefix on the target file(s)...",
        "What is the starting number for the target file(s)...  After changing this number "
        "click on the TARGET FILES or TARGET NUMBER window to update the TARGET NUMBER LIST.",
        "Numbers will grow or decay?  Fill here with the increment factor (positive or "
        "negative)...  After changing this number click on the TARGET FILES or TARGET NUMBER "
        "window to update the TARGET NUMBER LIST.",
        "Click here to select the file(s) to rename...  Use SHIFT click to select all.",
        "Click here to unselect the file(s) to rename...  Use SHIFT click to unselect all.",
        "Here you see the number assigned to the target file(s).  When scrolling this window, "
        "click on an item to update the TARGET FILES WINDOW",
        "In this column you see the file(s) to rename.  When scrolling this window, click on "
        "an item to update the TARGET NUMBER WINDOW",
        "Click here to start renaming",
        "Here you see a quick help about everything in this program; just place the mouse "
        "above the item",
    };
    // Zero and negative indexes have to stop here, before the subtraction and the unsigned cast
    // below.
    if (index < 1 || index > std::int16_t(texts.size()))
        return {};
    // Index 1 reads texts[0] and index 14 reads texts[13].
    return texts[std::size_t(index - 1)];
}

std::string renameListKeysHelpText()
{
    // The two literals join into one, so the blank after "from" keeps the words apart.
    return "Use arrows to move in the TARGET FILES window and DELETE to remove a file from "
           "the list...  Press F6 to go back.";
}

} // namespace quillet
