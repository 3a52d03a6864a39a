#include "browse/file_list.h"
#include "browse/natural_order.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(NaturalOrder, PairsInOrder)
{
    // Each row: first < second.
    const std::pair<std::string, std::string> rows[] = {
        {"img1", "img2"},
        {"img2", "img10"},
        {"img9.jpg", "img10.jpg"},
        {"img10", "img10a"},
        {"a", "b"},
        {"a", "B"},
        {"A", "b"},
        {"abc", "abcd"},
        {"", "a"},
        {"x2y9", "x2y10"},
        {"x2y10", "x10y1"},
        {"file.txt", "file1.txt"},   // '.' sorts before a number
        {"file1.txt", "file_1.txt"}, // a number before '_'
        {"file 1", "file1"},         // ' ' before a number
        {"9", "a"},
        {"99999999999999999999", "100000000000000000000"}, // no overflow
        {"0", "1"},
        {"z", "\xc3\xa9"}, // non-ASCII after ASCII letters
        {"\xc3\xa9"
         "1",
         "\xc3\x89"
         "2"},                      // é1 < É2: case ignored
        {"caf\xc3\xa9", "caf\xe9"}, // stray bytes after every code point
        // Equal but for case or leading zeros: raw bytes decide.
        {"IMG.JPG", "img.jpg"},
        {"img01", "img1"},
        {"img001", "img01"},
        {"a0", "a00"},
    };
    for (const auto& [lo, hi] : rows) {
        EXPECT_LT(naturalCompare(lo, hi), 0) << '"' << lo << "\" < \"" << hi << '"';
        EXPECT_GT(naturalCompare(hi, lo), 0) << '"' << hi << "\" > \"" << lo << '"';
    }
}

TEST(NaturalOrder, SortsCameraStyleNames)
{
    std::vector<std::string> names = {"IMG_10.JPG",  "img_2.jpg", "IMG_1.JPG", "IMG_02.JPG",
                                      "IMG_100.JPG", "IMG_9.JPG", "IMG.JPG",   "IMG_1a.JPG"};
    sortNatural(names);
    EXPECT_THAT(names,
                ::testing::ElementsAre("IMG.JPG", "IMG_1.JPG", "IMG_1a.JPG", "IMG_02.JPG",
                                       "img_2.jpg", "IMG_9.JPG", "IMG_10.JPG", "IMG_100.JPG"));
}

TEST(NaturalOrder, SortingDoesNotDependOnTheInputOrder)
{
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back((i % 3 ? "IMG_" : "img_") + std::to_string(i) + (i % 2 ? ".JPG" : ".jpg"));
    std::vector<std::string> a = names, b = names;
    std::shuffle(a.begin(), a.end(), std::mt19937(1));
    std::shuffle(b.begin(), b.end(), std::mt19937(2));
    sortNatural(a);
    sortNatural(b);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end(), naturalLess));
}

// Random names from pieces that exercise every branch: digits with leading zeros, case,
// punctuation around the digit block, UTF-8 letters in both cases and stray bytes.
std::string randomName(std::mt19937& rng)
{
    static const std::vector<std::string> pieces = {
        "a", "A",        "b",        "B",        "z",        "0",    "00",   "1",       "01",
        "9", "10",       "123",      ".",        "_",        " ",    "-",    "/",       ":",
        "~", "\xc3\xa9", "\xc3\x89", "\xce\xb1", "\xce\x91", "\xe9", "\xff", "\xe2\x82"};
    std::uniform_int_distribution<size_t> count(0, 6), pick(0, pieces.size() - 1);
    std::string s;
    for (size_t n = count(rng); n > 0; --n)
        s += pieces[pick(rng)];
    return s;
}

TEST(NaturalOrder, IsAStrictTotalOrderOnRandomNames)
{
    std::mt19937 rng(20240601);
    std::vector<std::string> names(400);
    for (auto& n : names)
        n = randomName(rng);

    for (const auto& a : names) {
        EXPECT_EQ(naturalCompare(a, a), 0) << a;
        for (const auto& b : names) {
            int ab = naturalCompare(a, b);
            ASSERT_EQ(sign(ab), -sign(naturalCompare(b, a))) << '"' << a << "\" vs \"" << b << '"';
            ASSERT_EQ(ab == 0, a == b) << '"' << a << "\" vs \"" << b << '"';
        }
    }
    std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
    for (int i = 0; i < 200000; ++i) {
        const auto& a = names[pick(rng)];
        const auto& b = names[pick(rng)];
        const auto& c = names[pick(rng)];
        if (naturalLess(a, b) && naturalLess(b, c)) {
            ASSERT_TRUE(naturalLess(a, c)) << '"' << a << "\" \"" << b << "\" \"" << c << '"';
        }
    }
}

TEST(NaturalOrder, SortKeyAgreesWithCompare)
{
    // sortNatural orders by key and then by raw bytes; that must be naturalCompare's order.
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i) {
        std::string a = randomName(rng), b = randomName(rng);
        int byKey = sign(naturalSortKey(a).compare(naturalSortKey(b)));
        if (byKey == 0)
            byKey = sign(a.compare(b));
        ASSERT_EQ(byKey, sign(naturalCompare(a, b))) << '"' << a << "\" vs \"" << b << '"';
    }
    // Digit counts of 255 and more take the long form of the key.
    const std::string longer = std::string("n").append(300, '1');
    const std::string shorter = std::string("n").append(299, '9');
    EXPECT_GT(naturalSortKey(longer), naturalSortKey(shorter));
    EXPECT_LT(naturalSortKey(std::string("n").append(254, '9')), naturalSortKey(shorter));
}

TEST(NaturalOrder, SortNaturalMatchesCompareOnRandomNames)
{
    // A directory of a few thousand names, and one large enough to be sorted in parts.
    for (std::size_t size : {std::size_t(5000), std::size_t(20001)}) {
        SCOPED_TRACE(size);
        std::mt19937 rng(99);
        std::vector<std::string> names(size);
        for (auto& n : names)
            n = randomName(rng);
        // The same names behind one shared start, the shape of a camera's directory, with the
        // bare start itself among them.
        std::vector<std::string> shared = {"IMG_"};
        for (const auto& n : names)
            shared.push_back("IMG_" + n);
        for (std::vector<std::string>* set : {&names, &shared}) {
            std::vector<std::string> expected = *set;
            std::shuffle(set->begin(), set->end(), rng);
            std::stable_sort(expected.begin(), expected.end(), naturalLess);
            // The file list's way: a filtered copy, the listing itself left as it was.
            const std::vector<std::string> listing = *set;
            const auto odd = [](const std::string& n) { return n.size() % 2 == 1; };
            std::vector<std::string> expectedOdd;
            std::copy_if(expected.begin(), expected.end(), std::back_inserter(expectedOdd), odd);
            EXPECT_EQ(sortedNatural(listing, odd), expectedOdd);
            EXPECT_EQ(listing, *set);
            sortNatural(*set);
            EXPECT_EQ(*set, expected);
        }
    }
}

TEST(NaturalOrder, LargeListsInGroupsOfSharedStarts)
{
    // Large lists are ordered in parts, each keyed after the start its names share, and the
    // parts merged after the start they all share. Directories list files in groups: the
    // names of a part, or only the first names of the parts, can share more than the list.
    const auto ofSize = [](std::size_t size, auto start) {
        std::mt19937 rng(7);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < size; ++i)
            names.push_back(start(i) + randomName(rng));
        return names;
    };
    const std::vector<std::vector<std::string>> lists = {
        // One camera's files first and another's after them.
        ofSize(20000,
               [](std::size_t i) { return i < 6000    ? "IMG_2024_"
                                          : i < 12000 ? "IMG_"
                                                      : ""; }),
        // Four cameras, one after the other: each part shares a start no other part has.
        ofSize(24000,
               [](std::size_t i) {
                   const char* const starts[] = {"DSC_", "IMG_", "PIC_", "VID_"};
                   return std::string(starts[i / 6000]);
               }),
        // The longer start at every place a part can begin, and in the first stretch.
        ofSize(24000,
               [](std::size_t i) {
                   return i < 6000 || i % 6000 == 0 || i % 8000 == 0 ? "IMG_2024_" : "IMG_";
               }),
    };
    for (std::size_t l = 0; l < lists.size(); ++l) {
        SCOPED_TRACE(l);
        std::vector<std::string> names = lists[l];
        std::vector<std::string> expected = names;
        std::stable_sort(expected.begin(), expected.end(), naturalLess);
        sortNatural(names);
        EXPECT_EQ(names, expected);
    }
}

TEST(MatchingFiles, DropsHiddenKeepsMatchesInNaturalOrder)
{
    std::vector<std::string> names = {"b10.jpg", ".hidden.jpg", "b2.JPG", "a.png",
                                      "notes",   "b1.jpeg",     ".",      "c.jpg"};
    EXPECT_THAT(matchingFiles(names, WildcardPattern("*.jpg")),
                ::testing::ElementsAre("b2.JPG", "b10.jpg", "c.jpg"));
    EXPECT_THAT(fileListNames(names, "*.*"),
                ::testing::ElementsAre("a.png", "b1.jpeg", "b2.JPG", "b10.jpg", "c.jpg", "notes"));
    EXPECT_THAT(fileListNames(names, "*.png; notes"), ::testing::ElementsAre("a.png", "notes"));
    EXPECT_THAT(fileListNames(names, "*.gif"), ::testing::IsEmpty());
}

TEST(MatchingFiles, LargeListsWhereThePatternLeavesStretchesOut)
{
    // A large list is chosen from and sorted in parts; the pattern can leave a part with
    // nothing, or with a few names only, and the parts that are left still merge into one
    // order. Each row: which of 24000 names (in readdir order) are JPEG files.
    const std::pair<const char*, bool (*)(std::size_t)> rows[] = {
        {"all", [](std::size_t) { return true; }},
        {"none in the first quarter", [](std::size_t i) { return i >= 6000; }},
        {"none in the last quarter", [](std::size_t i) { return i < 18000; }},
        {"the second quarter only", [](std::size_t i) { return i >= 6000 && i < 12000; }},
        {"one in the third quarter", [](std::size_t i) { return i < 6000 || i == 12345; }},
        {"every seventh", [](std::size_t i) { return i % 7 == 0; }},
    };
    std::mt19937 rng(11);
    std::vector<std::string> base;
    for (std::size_t i = 0; i < 24000; ++i)
        base.push_back(std::string("f").append(randomName(rng))); // none hidden
    for (const auto& [what, jpeg] : rows) {
        SCOPED_TRACE(what);
        std::vector<std::string> names;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < base.size(); ++i) {
            names.push_back(base[i] + (jpeg(i) ? ".jpg" : ".png"));
            if (jpeg(i))
                expected.push_back(names.back());
        }
        std::stable_sort(expected.begin(), expected.end(), naturalLess);
        EXPECT_EQ(matchingFiles(names, WildcardPattern("*.jpg")), expected);
    }
}

} // namespace
} // namespace quillet
