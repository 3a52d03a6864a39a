#include "rename/name_preview.h"
#include "rename/rename_session.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillet {
namespace {

// The preview must give every row exactly the name the run gives it: the same numbers, made
// the same way (the increment added row after row, the width kept), whatever order the rows
// are asked in and however far apart.
TEST(NamePreviewTest, EveryRowGetsTheNameTheRunGives)
{
    struct Case
    {
        std::string prefix, start, increment, extension;
    };
    const Case cases[] = {
        {"HOLIDAY", "0001", "1", "*"},  {"X", "9", "1", "*"},     {"P", "0998", "0.1", "JPG"},
        {"", "  7", "3", ""},           {".a", "1.5", "2.25", "*"}, {"N", "32000", "-1", "x.y"},
        {"Z", "&H10", "1e0", "*"},
    };
    std::vector<std::string> rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back("IMG_" + std::to_string(i) + (i % 3 ? ".jpg" : ".tar.gz"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix + " " + c.start + " " + c.increment + " " + c.extension);
        const std::vector<PlannedRename> plan =
            planRun({"/d", rows, c.prefix, c.start, c.increment, std::nullopt}, c.extension);
        NamePreview preview;
        preview.setParameters(c.prefix, c.start, c.increment);
        preview.setExtensionText(c.extension);
        // Far rows first, then every row backwards and forwards.
        for (std::size_t row : {std::size_t(999), std::size_t(300), std::size_t(0)})
            EXPECT_EQ(preview.targetName(row, rows[row]), plan[row].to) << row;
        for (std::size_t row = rows.size(); row-- > 0;)
            ASSERT_EQ(preview.targetName(row, rows[row]), plan[row].to) << row;
        for (std::size_t row = 0; row < rows.size(); ++row)
            ASSERT_EQ(preview.targetName(row, rows[row]), plan[row].to) << row;
    }
}

TEST(NamePreviewTest, FollowsTheBoxesAndTheRuleLastUsed)
{
    NamePreview preview;
    // Before anything is typed or run: the boxes' first texts and "*".
    EXPECT_EQ(preview.description(2, "IMG_0049.JPG"), "IMG_0049.JPG \u2192 0003.JPG");
    preview.setParameters("HOLIDAY", "0005", "0001");
    EXPECT_EQ(preview.description(2, "IMG_0049.JPG"), "IMG_0049.JPG \u2192 HOLIDAY0007.JPG");
    preview.setExtensionText("png");
    EXPECT_EQ(preview.description(2, "IMG_0049.JPG"), "IMG_0049.JPG \u2192 HOLIDAY0007.png");
    preview.setParameters("H", "1", "10");
    EXPECT_EQ(preview.description(2, "IMG_0049.JPG"), "IMG_0049.JPG \u2192 H21.png");
    preview.setParameters(".H", "1", "1");
    EXPECT_EQ(preview.description(0, "a"), "a \u2192 .H1.png (a hidden name)");
    preview.setParameters("", "", "1");
    preview.setExtensionText("*");
    EXPECT_EQ(preview.description(0, "a.txt"), "a.txt \u2192 .txt (a hidden name)");
}

} // namespace
} // namespace quillet
