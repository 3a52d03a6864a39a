/*
 * Checks the rules of RenameList without any files on disk. An offer takes a file list and chosen
 * indexes and reports which names are new, how many were refused and whether the number column
 * needs a rebuild; the names enter the list only through a separate append. The later tests cover
 * removal, the size limit, the number column and the first visible row.
 */
#include "browse/rename_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillet {
namespace {

using ::testing::ElementsAre;

// Yields distinct names, so three with prefix F are F0, F1 and F2, and none repeats when filling a
// list.
std::vector<std::string> numbered(const char* prefix, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(std::string(prefix).append(std::to_string(i)));
    return names;
}

TEST(RenameList, OffersAppendOnlyNewNamesInFileListOrderAndRebuildForListedOnes)
{
    const std::vector<std::string> files{"a", "b", "c", "d"};
    RenameList list;
    // Added names follow the order of the chosen indexes, so {2, 0} gives c before a.
    list.append(list.offer(files, {2, 0}).added);
    EXPECT_THAT(list.names(), ElementsAre("c", "a"));

    struct Case
    {
        std::vector<int> chosen;
        std::vector<std::string> added;
        bool redraw;
    };
    const Case cases[] = {
        {{}, {}, false},               // nothing chosen: no offer, no rebuild
        {{0, 2}, {}, true},            // every chosen one listed: rebuilt, nothing added
        {{0, 1, 3}, {"b", "d"}, true}, // the listed one skipped, the others in order
    };
    // These offers are not appended, so each case meets the same list of c and a.
    for (const Case& c : cases) {
        const RenameList::Offer offer = list.offer(files, c.chosen);
        EXPECT_EQ(offer.added, c.added);
        EXPECT_EQ(offer.redraw, c.redraw);
        EXPECT_EQ(offer.refused, 0);
    }
}

TEST(RenameList, ARemovedNameCanBeAddedAgainAndTheOthersKeepTheirOrder)
{
    RenameList list;
    list.append({"a", "b", "c", "d", "e"});
    // Both rows count from the list before removal: b and d go. Removing row 1 first and then row
    // 3 of the shortened list would take e instead.
    list.removeRows({1, 3});
    EXPECT_THAT(list.names(), ElementsAre("a", "c", "e"));
    EXPECT_FALSE(list.contains("b"));
    EXPECT_TRUE(list.contains("c"));
    const RenameList::Offer offer = list.offer({"b", "c", "d"}, {0, 1, 2});
    EXPECT_EQ(offer.added, (std::vector<std::string>{"b", "d"}));
}

TEST(RenameList, AFullListRefusesEveryNewNameAndCountsThem)
{
    RenameList list;
    // F0 is listed here already, so offering it below uses no place and is not counted as refused.
    list.append(numbered("F", RenameList::kMaxEntries - 2));
    const std::vector<std::string> files = {"F0", "N0", "N1", "N2", "N3"};
    const RenameList::Offer offer = list.offer(files, {0, 1, 2, 3, 4});
    // Two places left: the first two new names in file-list order take them.
    EXPECT_EQ(offer.added, (std::vector<std::string>{"N0", "N1"}));
    EXPECT_EQ(offer.refused, 2);
    EXPECT_TRUE(offer.redraw);
    list.append(offer.added);
    EXPECT_EQ(list.count(), RenameList::kMaxEntries);

    const RenameList::Offer none = list.offer(files, {4});
    EXPECT_TRUE(none.added.empty());
    EXPECT_EQ(none.refused, 1);
    EXPECT_FALSE(none.redraw) << "a refused offer changes nothing, the column included";

    EXPECT_EQ(RenameList::fullText(1),
              "The rename list holds at most 32767 files.\rThe file was not added.");
    EXPECT_EQ(RenameList::fullText(3),
              "The rename list holds at most 32767 files.\r3 of the chosen files were not added.");
}

TEST(RenameList, TheColumnFollowsTheTextsOnlyWhenRebuiltAndEmptiesWithTheList)
{
    RenameList list;
    list.append({"a", "b", "c"});
    // Three rows starting at 1 in steps of 2 give 1, 3 and 5.
    list.redrawNumbers("0001", "2");
    EXPECT_THAT(list.numbers(), ElementsAre(1.0, 3.0, 5.0));
    // The third row would get 10 - 2 * 3 = 4; asking for it leaves the column as it was.
    EXPECT_EQ(list.lastNumber("0010", "-3"), 4);
    EXPECT_THAT(list.numbers(), ElementsAre(1.0, 3.0, 5.0));
    list.clear();
    EXPECT_TRUE(list.names().empty());
    EXPECT_TRUE(list.numbers().empty());
    EXPECT_FALSE(list.contains("a"));
    EXPECT_FALSE(list.renameEnabled());
}

TEST(RenameList, TheFirstVisibleRowStaysOnItsEntryOrTheNextOneLeft)
{
    struct Case
    {
        int top;
        std::vector<int> removed;
        int countAfter;
        int expected;
    };
    // Every case starts from ten rows. In the last, one removed row lies above row 9, giving 8,
    // but eight rows remain, so the result is capped at 7.
    const Case cases[] = {
        {5, {0, 1}, 8, 3}, // two rows above it went
        {5, {5}, 9, 5},    // its entry went: the next one moves up into its place
        {5, {6, 7}, 8, 5}, // rows below it change nothing
        {9, {8, 9}, 8, 7}, // near the end: never past the last row
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenameList::topAfterRemoval(c.top, c.removed, c.countAfter), c.expected)
            << "top " << c.top;
}

} // namespace
} // namespace quillet
