#include "browse/natural_order.h"

#include "browse/name_chars.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <thread>
#include <utility>

namespace quillet {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One item of the comparison: a folded character, or a digit run without its leading zeros
// (empty for a run of zeros only).
struct Item
{
    bool number;
    char32_t unit;           // when !number
    std::string_view digits; // when number
};

Item itemAt(std::string_view s, std::size_t& pos)
{
    if (isDigit(s[pos])) {
        std::size_t end = pos;
        while (end < s.size() && isDigit(s[end]))
            ++end;
        std::size_t first = pos;
        while (first < end && s[first] == '0')
            ++first;
        pos = end;
        return {true, 0, s.substr(first, end - first)};
    }
    NameChar c = nameCharAt(s, pos);
    pos += c.length;
    return {false, c.unit, {}};
}

int compareItems(const Item& a, const Item& b)
{
    if (a.number && b.number) {
        if (a.digits.size() != b.digits.size())
            return a.digits.size() < b.digits.size() ? -1 : 1;
        return a.digits.compare(b.digits);
    }
    if (!a.number && !b.number)
        return a.unit < b.unit ? -1 : (a.unit > b.unit ? 1 : 0);
    // A number takes the place of the digits among the characters; no character lies
    // between '0' and '9', since digits always form numbers.
    if (a.number)
        return b.unit < char32_t('0') ? 1 : -1;
    return a.unit < char32_t('0') ? -1 : 1;
}

// The writers below put key bytes at `out`; no name byte takes more than four (a stray
// byte), and a run of k digits takes at most k + 6 <= 4k, or 2 for a single digit.
char* writeUnit(char* out, char32_t u)
{
    // UTF-8's layout extended to the stray-byte range: byte order equals unit order.
    if (u < 0x80) {
        *out++ = char(u);
    } else if (u < 0x800) {
        *out++ = char(0xC0 | (u >> 6));
        *out++ = char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        *out++ = char(0xE0 | (u >> 12));
        *out++ = char(0x80 | ((u >> 6) & 0x3F));
        *out++ = char(0x80 | (u & 0x3F));
    } else {
        *out++ = char(0xF0 | (u >> 18));
        *out++ = char(0x80 | ((u >> 12) & 0x3F));
        *out++ = char(0x80 | ((u >> 6) & 0x3F));
        *out++ = char(0x80 | (u & 0x3F));
    }
    return out;
}

char* writeNumber(char* out, std::string_view digits)
{
    // '0' places the number among the characters; the digit count comes before the digits
    // so that a longer number is the larger one. Counts from 255 on take five bytes.
    *out++ = '0';
    if (digits.size() < 0xFF) {
        *out++ = char(digits.size());
    } else {
        *out++ = char(0xFF);
        for (int shift = 24; shift >= 0; shift -= 8)
            *out++ = char((digits.size() >> shift) & 0xFF);
    }
    for (char d : digits)
        *out++ = d;
    return out;
}

void appendSortKey(std::string& key, std::string_view name)
{
    const std::size_t start = key.size();
    key.resize(start + 4 * name.size() + 6);
    char* const begin = key.data();
    char* out = begin + start;
    for (std::size_t pos = 0; pos < name.size();) {
        char c = name[pos];
        if (static_cast<unsigned char>(c) < 0x80 && !isDigit(c)) { // ASCII, the usual case
            *out++ = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
            ++pos;
            continue;
        }
        Item item = itemAt(name, pos);
        out = item.number ? writeNumber(out, item.digits) : writeUnit(out, item.unit);
    }
    key.resize(std::size_t(out - begin));
}

} // namespace

int naturalCompare(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (int c = compareItems(itemAt(a, i), itemAt(b, j)); c != 0)
            return c;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    int raw = a.compare(b);
    return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

std::string naturalSortKey(std::string_view name)
{
    std::string key;
    appendSortKey(key, name);
    return key;
}

void sortNatural(std::vector<std::string>& names)
{
    // All keys live in one buffer. Each entry carries eight key bytes as a big-endian
    // integer, taken after the prefix that all keys share (a camera's "IMG_"), so that most
    // comparisons end there without touching the buffer.
    struct Entry
    {
        std::uint64_t prefix;
        std::size_t offset;
        std::size_t length;
        std::size_t index;
    };
    std::string keys;
    keys.reserve(names.size() * 16);
    std::vector<Entry> entries(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::size_t offset = keys.size();
        appendSortKey(keys, names[i]);
        entries[i] = {0, offset, keys.size() - offset, i};
    }
    std::size_t shared = entries.empty() ? 0 : entries[0].length;
    for (const Entry& e : entries) {
        std::size_t n = 0;
        while (n < shared && n < e.length && keys[e.offset + n] == keys[entries[0].offset + n])
            ++n;
        shared = n;
    }
    for (Entry& e : entries) {
        e.offset += shared;
        e.length -= shared;
        for (std::size_t b = 0; b < 8; ++b)
            e.prefix = (e.prefix << 8) |
                       (b < e.length ? static_cast<unsigned char>(keys[e.offset + b]) : 0u);
    }
    const char* base = keys.data();
    const auto less = [&](const Entry& x, const Entry& y) {
        if (x.prefix != y.prefix)
            return x.prefix < y.prefix;
        int c = std::string_view(base + x.offset, x.length)
                    .compare(std::string_view(base + y.offset, y.length));
        if (c != 0)
            return c < 0;
        return names[x.index] < names[y.index];
    };
    // A directory of tens of thousands of names is sorted in four parts at once and merged:
    // the user waits for this after every change of directory. The order is total, so the
    // result is the one a single sort gives.
    constexpr std::size_t kParts = 4;
    constexpr std::size_t kWorthSplitting = 8192;
    if (entries.size() < kWorthSplitting) {
        std::sort(entries.begin(), entries.end(), less);
    } else {
        std::size_t bounds[kParts + 1];
        for (std::size_t p = 0; p <= kParts; ++p)
            bounds[p] = entries.size() * p / kParts;
        {
            std::vector<std::jthread> sorters;
            for (std::size_t p = 1; p < kParts; ++p)
                sorters.emplace_back([&, p] {
                    std::sort(entries.begin() + std::ptrdiff_t(bounds[p]),
                              entries.begin() + std::ptrdiff_t(bounds[p + 1]), less);
                });
            std::sort(entries.begin(), entries.begin() + std::ptrdiff_t(bounds[1]), less);
        }
        const auto at = [&](std::size_t p) { return entries.begin() + std::ptrdiff_t(bounds[p]); };
        std::inplace_merge(at(0), at(1), at(2), less);
        std::inplace_merge(at(2), at(3), at(4), less);
        std::inplace_merge(at(0), at(2), at(4), less);
    }
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const Entry& e : entries)
        sorted.push_back(std::move(names[e.index]));
    names = std::move(sorted);
}

} // namespace quillet
