#pragma once

#include <cstddef>

namespace quillet {

// Window designs are given in twips (1440 to the inch, 15 to the pixel at 96 dpi), relative to
// the client area's top-left corner; outer sizes, which include the window manager's frame,
// in pixels.
struct TwipsRect
{
    int left, top, width, height;
};

struct PixelSize
{
    int width, height;
};

// One row of a window's layout table: the control it places, the control's object name (the
// name the program's own design gives it) and its rectangle.
template <typename Id> struct LayoutRow
{
    Id id;
    const char* name;
    TwipsRect twips;
};

// True when row i of `table` places control i, so that a lookup by the enumerator is an index.
template <typename Id, std::size_t N>
constexpr bool rowsInEnumeratorOrder(const LayoutRow<Id> (&table)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(table[i].id) != i)
            return false;
    return true;
}

} // namespace quillet
