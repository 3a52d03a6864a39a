#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The order of the file list, and so the order in which chosen files enter the rename list.
//
// Names are compared character by character without regard to case (see foldCase), except
// that a run of ASCII digits is one item compared by its value: "img2" < "img10", and "img01"
// equals "img1" at that stage. A number sorts where the digits would ("file.txt" <
// "file1.txt" < "file_1.txt"). Names that are still equal (case, leading zeros) are ordered
// by their raw bytes, so the order is total and does not depend on the locale or on the
// order the directory gave.
//
// Returns <0, 0 or >0; 0 only for identical names.
int naturalCompare(std::string_view a, std::string_view b);

inline bool naturalLess(std::string_view a, std::string_view b)
{
    return naturalCompare(a, b) < 0;
}

// A byte string whose plain byte order is naturalCompare's order before its raw-byte tie
// break: sorting by (key, name) sorts naturally without decoding names again per comparison.
std::string naturalSortKey(std::string_view name);

// Names are indexed with 32 bits: a list holds fewer than 2^32 names.
void sortNatural(std::vector<std::string>& names);

// The names `keep` accepts, copied, in natural order. A long list is chosen from in parts at
// once: `keep` may be called from several threads at the same time.
std::vector<std::string> sortedNatural(const std::vector<std::string>& names,
                                       const std::function<bool(const std::string&)>& keep);

} // namespace quillet
