#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillet {

// Which row of a list of distinct names holds a given name. A hash table of row numbers
// with open addressing: it keeps no copy of any name (the caller's rows are the keys, read
// through `nameAt(row)`), so it costs 8 bytes a slot and no allocation per name. The caller
// rebuilds it when its rows are renumbered.
class NameIndex
{
public:
    static constexpr int kNotFound = -1;

    std::size_t size() const { return m_size; }
    void clear();

    // Makes room for `rows` rows in all, so that inserting them grows the table at most once.
    void reserve(std::size_t rows);

    // The row whose name is `name`, or kNotFound.
    template <typename NameAt> int find(std::string_view name, const NameAt& nameAt) const;

    // Adds `row`, whose name is nameAt(row). A row of the same name already there wins: then
    // nothing is added and the result is false.
    template <typename NameAt> bool insert(int row, const NameAt& nameAt);

    // Indexes rows 0 .. rows - 1 afresh.
    template <typename NameAt> void assign(std::size_t rows, const NameAt& nameAt);

private:
    // A slot holds the name's 32-bit hash above row + 1; 0 marks an empty slot. The hash
    // alone places a slot, so the table grows without reading any name.
    static std::uint32_t hashOf(std::string_view name);
    static std::uint64_t slotOf(std::uint32_t hash, int row)
    {
        return (std::uint64_t(hash) << 32) | std::uint64_t(std::uint32_t(row) + 1);
    }
    static std::uint32_t hashIn(std::uint64_t slot) { return std::uint32_t(slot >> 32); }
    static int rowIn(std::uint64_t slot) { return int(std::uint32_t(slot) - 1); }

    void growTo(std::size_t slots);
    void place(std::uint64_t slot);

    std::vector<std::uint64_t> m_slots; // a power of two long, at most half full
    std::size_t m_size = 0;
};

template <typename NameAt> int NameIndex::find(std::string_view name, const NameAt& nameAt) const
{
    if (m_slots.empty())
        return kNotFound;
    const std::uint32_t hash = hashOf(name);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_slots[i];
        if (slot == 0)
            return kNotFound;
        if (hashIn(slot) == hash && std::string_view(nameAt(rowIn(slot))) == name)
            return rowIn(slot);
    }
}

template <typename NameAt> bool NameIndex::insert(int row, const NameAt& nameAt)
{
    reserve(m_size + 1);
    const std::string_view name(nameAt(row));
    const std::uint32_t hash = hashOf(name);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_slots[i];
        if (slot == 0) {
            m_slots[i] = slotOf(hash, row);
            ++m_size;
            return true;
        }
        if (hashIn(slot) == hash && std::string_view(nameAt(rowIn(slot))) == name)
            return false;
    }
}

template <typename NameAt> void NameIndex::assign(std::size_t rows, const NameAt& nameAt)
{
    clear();
    reserve(rows);
    for (std::size_t r = 0; r < rows; ++r)
        insert(int(r), nameAt);
}

} // namespace quillet
