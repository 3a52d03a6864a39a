/*
 * Grows the hash table by doubling and re-places each old slot by its stored hash.
 */
#include "browse/name_index.h"

#include <functional>

namespace quillet {

std::uint32_t NameIndex::hashOf(std::string_view name)
{
    const std::uint64_t h = std::hash<std::string_view>{}(name);
    return std::uint32_t(h ^ (h >> 32));
}

void NameIndex::clear()
{
    m_slots = {};
    m_size = 0;
}

void NameIndex::reserve(std::size_t rows)
{
    // At most half full keeps the probe runs short.
    std::size_t slots = m_slots.empty() ? 16 : m_slots.size();
    // Nine rows need 18 slots, so 16 doubles to 32; for eight rows 16 still suffice.
    while (slots < 2 * rows)
        slots *= 2;
    if (slots != m_slots.size())
        growTo(slots);
}

void NameIndex::growTo(std::size_t slots)
{
    std::vector<std::uint64_t> old = std::move(m_slots);
    m_slots.assign(slots, 0);
    for (std::uint64_t slot : old)
        if (slot != 0)
            place(slot);
}

void NameIndex::place(std::uint64_t slot)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hashIn(slot) & mask;
    // Ends because reserve() leaves free slots; names are not compared, since the moved entries
    // are already distinct.
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = slot;
}

} // namespace quillet
