#include "browse/natural_order.h"

#include "platform/name_chars.h"
#include "platform/parallel.h"

#include <algorithm>
#include <array>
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

// A name's place in a sort: its key, and eight key bytes as a big-endian integer taken after
// the bytes that all keys of the sort share (a camera's "IMG_"), so that most comparisons end
// there without touching the keys.
struct Entry
{
    std::uint64_t prefix;
    const char* key;
    std::uint32_t length;
    std::uint32_t index; // into the names being sorted
};

struct EntryLess
{
    const std::vector<std::string>& names; // for the comparisons that keys leave equal
    bool operator()(const Entry& x, const Entry& y) const
    {
        if (x.prefix != y.prefix)
            return x.prefix < y.prefix;
        const int c = std::string_view(x.key, x.length).compare(std::string_view(y.key, y.length));
        if (c != 0)
            return c < 0;
        return names[x.index] < names[y.index];
    }
};

// Moves the start of every key `by` bytes (bytes every key has in common) and takes the
// prefix there.
void moveKeyStarts(std::vector<Entry>& entries, std::ptrdiff_t by)
{
    for (Entry& e : entries) {
        e.key += by;
        e.length = std::uint32_t(std::ptrdiff_t(e.length) - by);
        e.prefix = 0;
        for (std::size_t b = 0; b < 8; ++b)
            e.prefix = (e.prefix << 8) | (b < e.length ? static_cast<unsigned char>(e.key[b]) : 0u);
    }
}

// A stretch of the names keyed and sorted on its own, its keys started after the bytes they
// all share; the stretches are merged afterwards.
struct Run
{
    std::unique_ptr<char[]> keys; // begins with the first name's whole key
    std::size_t firstLength = 0;
    std::size_t shared = 0; // where the keys start now
    std::vector<Entry> entries;
};

// Sorts entries by their prefixes, a byte at a time from the last (a stable counting sort per
// byte; a byte all of them share orders nothing and is skipped), then each stretch of equal
// prefixes by the rest of its keys. The result is EntryLess's order: most names of a directory
// differ within the prefix, and a comparison sort spends most of its time deciding what eight
// byte sorts decide without a single comparison.
void sortEntries(std::vector<Entry>& entries, const std::vector<std::string>& names)
{
    const EntryLess less{names};
    const std::size_t n = entries.size();
    if (n < 256) {
        std::sort(entries.begin(), entries.end(), less);
        return;
    }
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const Entry& e : entries)
        for (std::size_t b = 0; b < 8; ++b)
            ++counts[b][(e.prefix >> (8 * b)) & 0xFF];
    std::vector<Entry> spare(n);
    for (std::size_t b = 0; b < 8; ++b) {
        std::array<std::uint32_t, 256>& at = counts[b];
        if (at[(entries.front().prefix >> (8 * b)) & 0xFF] == n)
            continue;
        std::uint32_t sum = 0;
        for (std::uint32_t& c : at)
            sum += std::exchange(c, sum);
        for (const Entry& e : entries)
            spare[at[(e.prefix >> (8 * b)) & 0xFF]++] = e;
        entries.swap(spare);
    }
    for (auto first = entries.begin(); first != entries.end();) {
        const auto last = std::find_if(first + 1, entries.end(),
                                       [&](const Entry& e) { return e.prefix != first->prefix; });
        if (last - first > 1)
            std::sort(first, last, less);
        first = last;
    }
}

// Keys the names numbered rows[0 .. count - 1] and sorts them.
void sortRun(Run& run, const std::vector<std::string>& names, const std::uint32_t* rows,
             std::size_t count)
{
    std::size_t bound = 0;
    for (std::size_t i = 0; i < count; ++i)
        bound += sortKeyBound(names[rows[i]]);
    run.keys = std::make_unique_for_overwrite<char[]>(bound);
    run.entries.resize(count);
    char* out = run.keys.get();
    for (std::size_t i = 0; i < count; ++i) {
        char* const end = writeSortKey(out, names[rows[i]]);
        run.entries[i] = {0, out, std::uint32_t(end - out), rows[i]};
        out = end;
    }
    run.shared = 0;
    if (count == 0)
        return;
    const Entry& first = run.entries.front();
    run.firstLength = first.length;
    std::size_t same = first.length;
    for (const Entry& e : run.entries) {
        const std::size_t n = std::min<std::size_t>(same, e.length);
        same = std::size_t(std::mismatch(e.key, e.key + n, first.key).first - e.key);
    }
    run.shared = same;
    moveKeyStarts(run.entries, std::ptrdiff_t(same));
    sortEntries(run.entries, names);
}

// The sorted runs merged: emit(position, entry) is called once for every entry, with its place
// in the whole order, from `pieces` threads at once. Every key is first started after the
// bytes all runs share; the order is then cut into pieces at entries sampled from every run
// (runs can hold stretches of the order, as a directory listed in the order its files were
// made gives them), and each piece merges its share of every run and hands it out. The order
// is total, so the result is the one a single sort gives.
template <class Emit>
void mergeRuns(std::vector<Run>& runs, const std::vector<std::string>& names, std::size_t pieces,
               const Emit& emit)
{
    // An empty run has no first key to share bytes with: left in, it would cost every key
    // the start they share.
    std::erase_if(runs, [](const Run& r) { return r.entries.empty(); });
    if (runs.empty())
        return;
    std::size_t common = runs.front().shared;
    const char* const reference = runs.front().keys.get();
    for (const Run& r : runs) {
        const std::size_t n = std::min({common, r.shared, r.firstLength});
        common =
            std::size_t(std::mismatch(reference, reference + n, r.keys.get()).first - reference);
    }
    if (std::any_of(runs.begin(), runs.end(), [&](const Run& r) { return r.shared != common; }))
        runInParallel(runs.size(), [&](std::size_t i) {
            Run& r = runs[i];
            if (r.shared != common)
                moveKeyStarts(r.entries, std::ptrdiff_t(common) - std::ptrdiff_t(r.shared));
        });

    const EntryLess less{names};
    constexpr std::size_t kSamplesPerPiece = 16;
    std::vector<Entry> samples;
    for (const Run& r : runs)
        for (std::size_t k = 1; k < pieces * kSamplesPerPiece; ++k)
            samples.push_back(r.entries[r.entries.size() * k / (pieces * kSamplesPerPiece)]);
    std::sort(samples.begin(), samples.end(), less);
    // cuts[p][r]: where piece p starts in run r (the first entry not below its sample).
    std::vector<std::vector<std::size_t>> cuts(pieces + 1, std::vector<std::size_t>(runs.size()));
    std::vector<std::size_t> starts(pieces + 1, 0);
    for (std::size_t p = 0; p <= pieces; ++p)
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const std::vector<Entry>& entries = runs[r].entries;
            std::size_t cut = p == 0 ? 0 : entries.size();
            if (p > 0 && p < pieces) {
                const Entry& sample = samples[samples.size() * p / pieces];
                cut = std::size_t(std::lower_bound(entries.begin(), entries.end(), sample, less) -
                                  entries.begin());
            }
            cuts[p][r] = cut;
            starts[p] += cut;
        }
    runInParallel(pieces, [&](std::size_t p) {
        std::vector<std::pair<const Entry*, const Entry*>> heads;
        for (std::size_t r = 0; r < runs.size(); ++r)
            if (cuts[p][r] < cuts[p + 1][r])
                heads.emplace_back(runs[r].entries.data() + cuts[p][r],
                                   runs[r].entries.data() + cuts[p + 1][r]);
        for (std::size_t at = starts[p]; !heads.empty(); ++at) {
            std::size_t best = 0;
            for (std::size_t h = 1; h < heads.size(); ++h)
                if (less(*heads[h].first, *heads[best].first))
                    best = h;
            emit(at, *heads[best].first);
            if (++heads[best].first == heads[best].second)
                heads.erase(heads.begin() + std::ptrdiff_t(best));
        }
    });
}

// The parts a list of `count` names is sorted in. A directory of tens of thousands of names is
// done in four parts at once and merged: the user waits for this after every change of
// directory. Four on every machine, so that the order is worked out the same way everywhere
// (with fewer cores the parts take their turns); one for a short list, where waking the
// helpers would cost more than it saves.
std::size_t partsFor(std::size_t count)
{
    return count < 8192 ? 1 : 4;
}

// Where each name goes in natural order: the sorted positions of `rows`, indices into
// `names`.
std::vector<std::uint32_t> naturalOrder(const std::vector<std::string>& names,
                                        std::vector<std::uint32_t> rows)
{
    const std::size_t parts = partsFor(rows.size());
    std::vector<Run> runs(parts);
    runInParallel(parts, [&](std::size_t p) {
        const std::size_t begin = rows.size() * p / parts;
        const std::size_t end = rows.size() * (p + 1) / parts;
        sortRun(runs[p], names, rows.data() + begin, end - begin);
    });
    mergeRuns(runs, names, parts, [&](std::size_t at, const Entry& e) { rows[at] = e.index; });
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
    // The names are taken in parts at once, each part choosing its names and sorting them,
    // and copied out in parts again: for a large directory no step runs on one thread alone.
    const std::size_t parts = partsFor(names.size());
    std::vector<Run> runs(parts);
    runInParallel(parts, [&](std::size_t p) {
        std::vector<std::uint32_t> rows;
        rows.reserve(names.size() / parts + 1);
        for (std::size_t i = names.size() * p / parts; i < names.size() * (p + 1) / parts; ++i)
            if (keep(names[i]))
                rows.push_back(std::uint32_t(i));
        sortRun(runs[p], names, rows.data(), rows.size());
    });
    std::size_t kept = 0;
    for (const Run& r : runs)
        kept += r.entries.size();
    std::vector<std::string> sorted(kept);
    mergeRuns(runs, names, partsFor(kept),
              [&](std::size_t at, const Entry& e) { sorted[at] = names[e.index]; });
    return sorted;
}

} // namespace quillet
