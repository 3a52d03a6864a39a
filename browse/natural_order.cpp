#include "browse/natural_order.h"

#include "browse/name_chars.h"
#include "platform/parallel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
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

// The largest key a name can have (see the writers above).
std::size_t sortKeyBound(std::string_view name)
{
    return 4 * name.size() + 6;
}

char* writeSortKey(char* out, std::string_view name)
{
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
    return out;
}

// Where each name goes in natural order: the sorted positions of `rows`, indices into
// `names`.
//
// Each entry carries eight key bytes as a big-endian integer, taken after the prefix that all
// keys share (a camera's "IMG_"), so that most comparisons end there without touching the
// keys. A directory of tens of thousands of names is done in four parts at once (keys, then
// sort) and merged: the user waits for this after every change of directory. The order is
// total, so the result is the one a single sort gives.
std::vector<std::uint32_t> naturalOrder(const std::vector<std::string>& names,
                                        std::vector<std::uint32_t> rows)
{
    struct Entry
    {
        std::uint64_t prefix;
        const char* key;
        std::uint32_t length;
        std::uint32_t index;
    };
    // Four parts on every machine, so that the order is worked out the same way everywhere;
    // with fewer cores the parts take their turns.
    constexpr std::size_t kWorthSplitting = 8192;
    const std::size_t parts = rows.size() < kWorthSplitting ? 1 : 4;
    std::vector<std::size_t> bounds(parts + 1);
    for (std::size_t p = 0; p <= parts; ++p)
        bounds[p] = rows.size() * p / parts;

    std::vector<Entry> entries(rows.size());
    std::vector<std::unique_ptr<char[]>> keys(parts);
    std::vector<std::size_t> shared(parts); // bytes all keys of a part share with its first
    runInParallel(parts, [&](std::size_t p) {
        std::size_t bound = 0;
        for (std::size_t i = bounds[p]; i < bounds[p + 1]; ++i)
            bound += sortKeyBound(names[rows[i]]);
        keys[p] = std::make_unique_for_overwrite<char[]>(bound);
        char* out = keys[p].get();
        for (std::size_t i = bounds[p]; i < bounds[p + 1]; ++i) {
            char* const end = writeSortKey(out, names[rows[i]]);
            entries[i] = {0, out, std::uint32_t(end - out), rows[i]};
            out = end;
        }
        if (bounds[p] == bounds[p + 1])
            return;
        const Entry& first = entries[bounds[p]];
        std::size_t same = first.length;
        for (std::size_t i = bounds[p] + 1; i < bounds[p + 1]; ++i) {
            const Entry& e = entries[i];
            const std::size_t n = std::min<std::size_t>(same, e.length);
            same = std::size_t(std::mismatch(e.key, e.key + n, first.key).first - e.key);
        }
        shared[p] = same;
    });
    std::size_t common = rows.empty() ? 0 : shared[0];
    for (std::size_t p = 1; p < parts; ++p) {
        const Entry& a = entries[bounds[0]];
        const Entry& b = entries[bounds[p]];
        const std::size_t n = std::min({common, shared[p], std::size_t(b.length)});
        common = std::size_t(std::mismatch(a.key, a.key + n, b.key, b.key + n).first - a.key);
    }

    const auto less = [&names](const Entry& x, const Entry& y) {
        if (x.prefix != y.prefix)
            return x.prefix < y.prefix;
        const int c = std::string_view(x.key, x.length).compare(std::string_view(y.key, y.length));
        if (c != 0)
            return c < 0;
        return names[x.index] < names[y.index];
    };
    const auto at = [&](std::size_t p) { return entries.begin() + std::ptrdiff_t(bounds[p]); };
    runInParallel(parts, [&](std::size_t p) {
        for (auto e = at(p); e != at(p + 1); ++e) {
            e->key += common;
            e->length -= std::uint32_t(common);
            for (std::size_t b = 0; b < 8; ++b)
                e->prefix =
                    (e->prefix << 8) | (b < e->length ? static_cast<unsigned char>(e->key[b]) : 0u);
        }
        std::sort(at(p), at(p + 1), less);
    });
    if (parts == 4) {
        runInParallel(2, [&](std::size_t half) {
            std::inplace_merge(at(2 * half), at(2 * half + 1), at(2 * half + 2), less);
        });
        std::inplace_merge(at(0), at(2), at(4), less);
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows[i] = entries[i].index;
    return rows;
}

std::vector<std::uint32_t> allRows(std::size_t count)
{
    std::vector<std::uint32_t> rows(count);
    std::iota(rows.begin(), rows.end(), std::uint32_t(0));
    return rows;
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
    std::string key(sortKeyBound(name), '\0');
    key.resize(std::size_t(writeSortKey(key.data(), name) - key.data()));
    return key;
}

void sortNatural(std::vector<std::string>& names)
{
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const std::uint32_t row : naturalOrder(names, allRows(names.size())))
        sorted.push_back(std::move(names[row]));
    names = std::move(sorted);
}

std::vector<std::string> sortedNatural(const std::vector<std::string>& names,
                                       const std::function<bool(const std::string&)>& keep)
{
    std::vector<std::uint32_t> rows;
    rows.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (keep(names[i]))
            rows.push_back(std::uint32_t(i));
    std::vector<std::string> sorted;
    sorted.reserve(rows.size());
    for (const std::uint32_t row : naturalOrder(names, std::move(rows)))
        sorted.push_back(names[row]);
    return sorted;
}

} // namespace quillet
