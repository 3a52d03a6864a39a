#include "browse/name_index.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillet {
namespace {

struct Rows
{
    std::vector<std::string> names;
    mutable int reads = 0; // names read by the index

    const std::string& operator()(int row) const
    {
        ++reads;
        return names[std::size_t(row)];
    }
};

TEST(NameIndexTest, FindsEveryRowItWasGivenAndNothingElse)
{
    Rows rows;
    for (int i = 0; i < 5000; ++i)
        rows.names.push_back("IMG_" + std::to_string(i) + ".JPG");
    NameIndex index;
    EXPECT_EQ(index.find("IMG_0.JPG", rows), NameIndex::kNotFound);
    // Grown one row at a time, across many doublings of the table.
    for (int r = 0; r < 5000; ++r)
        ASSERT_TRUE(index.insert(r, rows));
    EXPECT_EQ(index.size(), 5000u);
    for (int r = 0; r < 5000; r += 7)
        EXPECT_EQ(index.find(rows.names[std::size_t(r)], rows), r);
    for (const char* absent : {"", "IMG_5000.JPG", "img_1.jpg", "IMG_1.JP", "IMG_1.JPG "})
        EXPECT_EQ(index.find(absent, rows), NameIndex::kNotFound) << absent;
}

TEST(NameIndexTest, ASecondRowOfTheSameNameIsRefusedAndTheFirstKept)
{
    Rows rows{{"a", "b", "a", std::string("a\0b", 3), std::string("a\0c", 3)}};
    NameIndex index;
    EXPECT_TRUE(index.insert(0, rows));
    EXPECT_TRUE(index.insert(1, rows));
    EXPECT_FALSE(index.insert(2, rows));
    // Names are bytes: an embedded NUL does not end them.
    EXPECT_TRUE(index.insert(3, rows));
    EXPECT_TRUE(index.insert(4, rows));
    EXPECT_EQ(index.size(), 4u);
    EXPECT_EQ(index.find("a", rows), 0);
    EXPECT_EQ(index.find(std::string("a\0c", 3), rows), 4);
}

TEST(NameIndexTest, AssignIndexesAfreshAndClearForgetsEverything)
{
    Rows rows{{"x", "y", "z"}};
    NameIndex index;
    index.assign(3, rows);
    EXPECT_EQ(index.find("z", rows), 2);
    rows.names = {"z", "x"}; // renumbered, as after a removal
    index.assign(2, rows);
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.find("z", rows), 0);
    EXPECT_EQ(index.find("y", rows), NameIndex::kNotFound);
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.find("x", rows), NameIndex::kNotFound);
}

TEST(NameIndexTest, ALookupReadsFewNames)
{
    // The stored hash sorts out nearly every other row before a name is read.
    Rows rows;
    for (int i = 0; i < 20000; ++i)
        rows.names.push_back(std::string("F").append(std::to_string(i)));
    NameIndex index;
    index.assign(rows.names.size(), rows);
    rows.reads = 0;
    for (int r = 0; r < 20000; ++r)
        ASSERT_EQ(index.find(rows.names[std::size_t(r)], rows), r);
    EXPECT_LT(rows.reads, 20000 + 100);
}

} // namespace
} // namespace quillet
