/*
 * Checks the path from typed number text to finished target file names. readNumber turns a text
 * into a double, RunState carries a value and its text from row to row, and targetName puts that
 * text between prefix and extension. The preview column, the last number and the below-zero check
 * take the same start, increment and row count but round at different points, so they can disagree
 * with the run for one input, and the tables pin those differences. Doubles are compared exactly,
 * so a changed rounding or order of additions fails here.
 */
#include "rename/target_names.h"

#include <cfenv>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <locale>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal to everything, itself included, so it serves in the tables only as an input
// and never as an expected value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The number texts a run gives its rows, in order.
std::vector<std::string> runNumbers(std::string_view start, std::string_view increment,
                                    std::size_t rows)
{
    std::vector<std::string> texts;
    auto state = RunState::start(start, increment);
    for (std::size_t row = 0; row < rows; ++row) {
        // Row 1 shows the start text as it is, so advance() runs only between rows: three rows
        // take two steps, and zero rows give an empty list.
        if (row > 0)
            state.advance();
        texts.push_back(state.numberText);
    }
    return texts;
}

// ---------------------------------------------------------------------------------------------
// readNumber

struct ReadCase
{
    // A std::string instead of a char pointer, so that a text with an embedded null character
    // keeps its full length.
    std::string text;
    double expected;
};

void expectReads(const std::vector<ReadCase>& cases)
{
    for (const auto& c : cases) {
        // Escaped, so that blanks and control characters show; cut, as some texts are long.
        SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 40)));
        // Exact equality, but -0.0 == 0 holds, so a negative zero would pass here;
        // ZeroNeverComesOutNegative looks at the sign bit for that.
        EXPECT_EQ(readNumber(c.text), c.expected);
    }
}

// Reading stops at the first character that cannot continue the number and keeps what stood before
// it: "1.2.3" gives 1.2 and "12E+" gives 12. If no digit came before that point the result is 0,
// so bad text is never reported as an error.
TEST(NumberReadingTest, LeadingNumberOfTheText)
{
    // The 1 is the 400th decimal, so the digits alone would vanish to 0 and the exponent alone
    // would overflow. The value is 1 only if digits and exponent are combined before anything is
    // rounded to a double.
    const std::string tinyTimesHuge = "0." + std::string(399, '0') + "1e400";
    expectReads({
        {"0001", 1},
        {"+1", 1},
        {"-2", -2},
        {"12abc", 12},
        {"abc", 0},
        {"2.5", 2.5},
        {"", 0},
        {"-", 0},
        {"+", 0},
        {".", 0},
        {"-.", 0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5},
        {"1.2.3", 1.2},
        {"--1", 0},
        {"+-1", 0},
        {"1,5", 1},
        {"0x1F", 0},
        {"1-2", 1},
        {std::string("1\0"
                     "2",
                     3),
         1},
        // exponents: E or e, optional sign; an E without digits ends the number
        {"1E3", 1000},
        {"1e3", 1000},
        {"2.5E-1", 0.25},
        {"1E+2", 100},
        {"-1.5e1", -15},
        {"12E", 12},
        {"12E+", 12},
        {"12Ex", 12},
        {"12D3", 12},
        {"1E2.5", 100},
        {tinyTimesHuge, 1},
    });
}

// The skipping goes on inside the number too: between digits, after a sign, around the exponent
// letter and within the "&H" prefix. So "1 000" is one number, 1000, and not a 1 followed by other
// text.
TEST(NumberReadingTest, BlanksTabsAndLineFeedsAreSkippedAnywhere)
{
    expectReads({
        {" 1 000", 1000},
        {"\t1\t2", 12},
        {"1\n2\n3", 123},
        {" - 2 . 5", -2.5},
        {"1 E 2", 100},
        {"1e - 2", 0.01},
        {"& H 1 F", 31},
        {" \t\n", 0},
        // a carriage return is not one of them: it ends the number like any other character
        {"\r1", 0},
        {"1\r2", 1},
    });
}

// Only digits of the base count, and the first other character ends the number: "&O178" reads 17
// in octal, which is 15, and "&H1.5" has no fraction. A sign in front of the prefix is not
// accepted, so "-&H10" gives 0. Values too large for a double saturate as decimal ones do.
TEST(NumberReadingTest, HexadecimalAndOctalWholeNumbers)
{
    expectReads({
        {"&H1F", 31},
        {"&h1f", 31},
        {"&O17", 15},
        {"&o17", 15},
        {"&H0001", 1},
        {"&HFFFF", 65535},          // an unsigned magnitude, not a 16-bit pattern for -1
        {"&HFFFFFFFF", 4294967295}, // nor a 32-bit one
        {"&H1G", 1},
        {"&O8", 0},
        {"&O178", 15},
        {"&H1.5", 1},
        {"&H", 0},
        {"&O", 0},
        {"&", 0},
        {"&X1", 0},
        {"&17", 0},
        {"-&H10", 0},
        {"&H20000000000000", 9007199254740992}, // 2^53, still exact
        {"&H" + std::string(300, 'F'), DBL_MAX},
    });
}

// Too large gives the largest double with the sign kept, too small gives 0. The smallest positive
// double is about 4.94e-324, so 2.4e-324, under half of it, vanishes while 4.9e-324 rounds to it.
// The longest exponents do not fit a 64-bit integer, so counting them up must not wrap around.
TEST(NumberReadingTest, OutOfRangeSaturatesOrVanishes)
{
    const ReadCase cases[] = {
        {"1e400", DBL_MAX},
        {"-1e400", -DBL_MAX},
        {"1.8e308", DBL_MAX},
        {"1.7976931348623159e308", DBL_MAX}, // just past the last rounding step below infinity
        {"1.7976931348623157e308", DBL_MAX},
        {"1" + std::string(400, '0'), DBL_MAX},
        {"1e99999999999999999999999999", DBL_MAX},
        {"-1e99999999999999999999999999", -DBL_MAX},
        {"1e-400", 0},
        {"-1e-400", 0},
        {"2.4e-324", 0},
        {"1e-99999999999999999999999999", 0},
        {"0." + std::string(400, '0') + "1", 0},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},
        {"2.2250738585072014e-308", DBL_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const double value = readNumber(c.text);
        EXPECT_EQ(value, c.expected);
        EXPECT_TRUE(std::isfinite(value));
    }
}

TEST(NumberReadingTest, ZeroNeverComesOutNegative)
{
    // These reach zero in different ways: zero digits, zero digits with an exponent, and a nonzero
    // number too small for a double.
    for (const char* text : {"-0", "-0.000", "- 0e5", "-1e-400"}) {
        SCOPED_TRACE(text);
        const double value = readNumber(text);
        EXPECT_EQ(value, 0);
        // Needed beside the comparison above, which a negative zero would also pass.
        EXPECT_FALSE(std::signbit(value));
        EXPECT_EQ(numberToText(value), " 0");
    }
}

// Each view ends in the middle of a longer buffer whose next characters would continue the number.
// Code that handed the bare pointer to a C function would read 12345 where the view holds only
// "12".
TEST(NumberReadingTest, StopsAtTheEndOfTheViewNotAtATerminator)
{
    const std::string buffer = "12345 &H1F 1e5";
    EXPECT_EQ(readNumber(std::string_view(buffer).substr(0, 2)), 12);
    EXPECT_EQ(readNumber(std::string_view(buffer).substr(6, 3)), 1);  // "&H1"
    EXPECT_EQ(readNumber(std::string_view(buffer).substr(11, 2)), 1); // "1e"
    EXPECT_EQ(readNumber(std::string_view(buffer).substr(5, 0)), 0);
}

// ---------------------------------------------------------------------------------------------
// numberToText

struct TextCase
{
    double value;
    std::string expected;
};

// The first character is the sign place, a blank for zero and above or a "-". Up to 15 significant
// digits follow without trailing zeros, which hides binary noise: 0.1 + 0.2 is written as 0.3.
// Exponent form starts at 1E+15 and below 0.0001, with at least two exponent digits.
TEST(NumberTextTest, SignPositionThenGeneralFormWithFifteenDigits)
{
    const TextCase cases[] = {
        {3, " 3"},
        {-12, "-12"},
        {0, " 0"},
        {-0.0, " 0"},
        {40000, " 40000"},
        {2.5, " 2.5"},
        {-2.5, "-2.5"},
        {0.5, " 0.5"},
        {-0.25, "-0.25"},
        {0.0001, " 0.0001"},
        {0.00001, " 1E-05"},
        {1.5e-7, " 1.5E-07"},
        {999999999999999, " 999999999999999"},
        {-999999999999999, "-999999999999999"},
        {1e15, " 1E+15"},
        {9007199254740993.0, " 9.00719925474099E+15"},
        {123456789012345.6, " 123456789012346"},
        {0.1 + 0.2, " 0.3"},
        {1.0 / 3, " 0.333333333333333"},
        {1e300, " 1E+300"},
        {DBL_MAX, " 1.79769313486232E+308"},
        {-DBL_MAX, "-1.79769313486232E+308"},
        {std::numeric_limits<double>::denorm_min(), " 4.94065645841247E-324"},
        // never "inf" or "nan" in a name: infinity is the largest double, NaN is zero
        {kInf, " 1.79769313486232E+308"},
        {-kInf, "-1.79769313486232E+308"},
        {kNaN, " 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(numberToText(c.value), c.expected);
    }
}

// Fifteen digits hold every whole number below 1e15, so these are written without a point or
// exponent and nothing is lost. The blank in the sign place does no harm on the way back, as
// readNumber skips it.
TEST(NumberTextTest, WholeNumbersReadBackExactly)
{
    for (double value :
         {1.0, -1.0, 32767.0, -32768.0, 65535.0, 123456789012345.0, -999999999999999.0}) {
        SCOPED_TRACE(value);
        const auto text = numberToText(value);
        EXPECT_EQ(text.find_first_of(".E"), std::string::npos) << text;
        EXPECT_EQ(readNumber(text), value);
    }
}

// The program's output must not follow the user's locale: a comma separator would put "2,5"
// into file names and make every number read back as its whole part.
class CommaLocaleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // With a null name setlocale only asks for the current setting. The result is copied into
        // a string because a later setlocale call may overwrite the buffer it points to.
        m_previousC = std::setlocale(LC_ALL, nullptr);
        // Which locales exist, and how their names are spelled, differs between systems; the first
        // that setlocale accepts is used.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, name)) {
                // Both settings are switched because printf-style functions follow the C locale
                // while newly made streams follow the global C++ one. global() returns the
                // previous locale, which TearDown puts back.
                m_previousCpp = std::locale::global(std::locale(name));
                m_active = true;
                break;
            }
        }
        if (!m_active)
            GTEST_SKIP() << "no locale with a comma separator is installed";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }

    // Googletest calls this even after SetUp skipped the test, when m_previousCpp is still empty;
    // m_active guards the access to it.
    void TearDown() override
    {
        if (m_active)
            std::locale::global(*m_previousCpp);
        // Comes last because std::locale::global also sets the C locale when the locale has a
        // name, and would overwrite the setting restored here.
        std::setlocale(LC_ALL, m_previousC.c_str());
    }

private:
    std::string m_previousC;
    std::optional<std::locale> m_previousCpp;
    bool m_active = false;
};

TEST_F(CommaLocaleTest, DotStaysTheSeparator)
{
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    ASSERT_STREQ(printed, "2,5"); // the locale is really in effect for the C library

    EXPECT_EQ(readNumber("2.5"), 2.5);
    // The comma ends the number here just as it does in the default locale.
    EXPECT_EQ(readNumber("2,5"), 2);
    EXPECT_EQ(readNumber("1.5E3"), 1500);
    EXPECT_EQ(numberToText(2.5), " 2.5");
    EXPECT_EQ(numberToText(-0.125), "-0.125");
    EXPECT_EQ(numberToText(1234567), " 1234567");
    EXPECT_EQ(numberToText(1e20), " 1E+20");
    EXPECT_EQ(runNumbers("0001", "2.5", 3), (std::vector<std::string>{"0001", "03.5", "0006"}));
    EXPECT_EQ(previewNumbers("1.5", "1", 2), (std::vector<std::string>{" 1.5", " 2.5"}));
}

// ---------------------------------------------------------------------------------------------
// Extensions and names

TEST(ExtractExtensionTest, EverythingAfterTheFirstDot)
{
    // A leading dot counts as the first one, so ".CFG" is all extension. "README" and "NOTE." both
    // give an empty text, so the trailing dot is forgotten: with "*" as extension text, targetName
    // would add no dot for either.
    const std::pair<std::string, std::string> cases[] = {
        {"ARCHIVE.TAR.GZ", "TAR.GZ"}, {"README", ""}, {"NOTE.", ""}, {".CFG", "CFG"},
        {"Photo.JpG", "JpG"},         {"A..B", ".B"}, {"", ""},
    };
    for (const auto& [name, extension] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(extractExtension(name), extension);
    }
}

// The text is compared as a whole, without trimming or wildcard matching: " *" and "*.TXT" are
// taken literally. An empty text means no extension, not the source's.
TEST(TargetExtensionTest, OnlyALoneAsteriskKeepsTheSourceExtension)
{
    const struct
    {
        std::string source, extensionText, expected;
    } cases[] = {
        {"A.TXT", "*", "TXT"},
        {"ARCHIVE.TAR.GZ", "*", "TAR.GZ"},
        {"C", "*", ""},
        {".CFG", "*", "CFG"},
        {"A.TXT", "BAK", "BAK"},
        {"A.TXT", "", ""},
        {"A.TXT", "**", "**"},
        {"A.TXT", " *", " *"},
        {"A.TXT", "*.TXT", "*.TXT"},
        {"A.TXT", "b a.k ", "b a.k "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " / " + testing::PrintToString(c.extensionText));
        EXPECT_EQ(targetExtension(c.source, c.extensionText), c.expected);
    }
}

// targetName adds the dot itself, so an extension typed as ".x" gives two dots. The number may be
// empty too, as it is on the first row of a run with an empty start text.
TEST(TargetNameTest, DotOnlyBeforeANonEmptyExtension)
{
    EXPECT_EQ(targetName("UNTITLED", "0001", "TXT"), "UNTITLED0001.TXT");
    EXPECT_EQ(targetName("UNTITLED", "0003", ""), "UNTITLED0003");
    EXPECT_EQ(targetName("UNTITLED", "", "TXT"), "UNTITLED.TXT");
    EXPECT_EQ(targetName("UNTITLED", "", ""), "UNTITLED");
    EXPECT_EQ(targetName(" my ", "7", ".x"), " my 7..x"); // prefix and extension verbatim
    EXPECT_EQ(targetName("", "12", "TAR.GZ"), "12.TAR.GZ");
}

// Joins RunState, targetExtension and targetName into one run over three source names.
class ThreeRowRunTest : public testing::Test
{
protected:
    std::vector<std::string> targets(std::string_view extensionText) const
    {
        std::vector<std::string> names;
        // One state serves the whole run, so numbers count rows regardless of the extension: A.TXT
        // gets 0001 and B.DOC gets 0002.
        auto state = RunState::start("0001", "1");
        for (std::size_t row = 0; row < m_rows.size(); ++row) {
            if (row > 0)
                state.advance();
            names.push_back(targetName("UNTITLED", state.numberText,
                                       targetExtension(m_rows[row], extensionText)));
        }
        return names;
    }

    // "C" has no extension, so with "*" its target must come out without a dot.
    const std::vector<std::string> m_rows{"A.TXT", "B.DOC", "C"};
};

TEST_F(ThreeRowRunTest, ExtensionRules)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(targets("*"), (Names{"UNTITLED0001.TXT", "UNTITLED0002.DOC", "UNTITLED0003"}));
    EXPECT_EQ(targets("BAK"), (Names{"UNTITLED0001.BAK", "UNTITLED0002.BAK", "UNTITLED0003.BAK"}));
    EXPECT_EQ(targets(""), (Names{"UNTITLED0001", "UNTITLED0002", "UNTITLED0003"}));
}

// ---------------------------------------------------------------------------------------------
// Row numbers of a run (RunState + padNumber)

TEST(RunNumbersTest, WidthFollowsThePreviousRow)
{
    using Texts = std::vector<std::string>;
    // Each number is filled with zeros on the left to the length of the text before it. From "98"
    // come 99, then 100, which is longer and sets width 3 from then on. From "1" by -0.5 comes
    // "0.5", three characters with the point counted, so the following 0 is written "000".
    const struct
    {
        std::string start, increment;
        Texts expected;
    } cases[] = {
        {"9", "1", {"9", "10", "11"}},
        {"7", "1", {"7", "8", "9", "10"}},
        {"0099", "1", {"0099", "0100", "0101"}},
        {"99", "1", {"99", "100", "101"}},
        {"98", "1", {"98", "99", "100", "101"}},
        {"100", "-1", {"100", "099", "098"}}, // the width never shrinks
        {"", "1", {"", "1", "2", "3"}},
        {"abc", "1", {"abc", "001", "002"}},
        {" 1", "1", {" 1", "02", "03"}}, // row 1 as typed, its blank counts for the width
        {"0003", "-1", {"0003", "0002", "0001", "0000"}},
        {"0001", "2.5", {"0001", "03.5", "0006"}},
        {"1", "-0.5", {"1", "0.5", "000"}},
        {"0001", "0", {"0001", "0001", "0001"}},
        {"0001", "-2", {"0001", "0001", "0003"}}, // a negative number loses its "-"
        {"0002", "1e20", {"0002", "1E+20", "2E+20"}},
        {"ä1", "1", {"ä1", "01", "02"}}, // characters, not UTF-8 bytes, set the width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + " by " + c.increment);
        // The expected list also sets the number of rows to compute.
        EXPECT_EQ(runNumbers(c.start, c.increment, c.expected.size()), c.expected);
    }
}

TEST(RunNumbersTest, CountsUpThroughTheFifthDigit)
{
    const auto texts = runNumbers("0001", "1", 10001);
    ASSERT_EQ(texts.size(), 10001u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        char expected[24];
        // "%04zu" follows the same rule, at least four digits and never cut, so it stays a valid
        // reference past 9999.
        std::snprintf(expected, sizeof expected, "%04zu", i + 1);
        // ASSERT stops at the first wrong row; otherwise one mistake could report thousands.
        ASSERT_EQ(texts[i], expected) << "row " << i + 1;
    }
    EXPECT_EQ(texts[9998], "9999");
    EXPECT_EQ(texts[9999], "10000");
    EXPECT_EQ(texts[10000], "10001");
}

TEST(RunNumbersTest, CountsDownToZero)
{
    // Eleven rows are the start and ten steps, so the last one is exactly zero and no row is
    // negative.
    const auto texts = runNumbers("0010", "-1", 11);
    EXPECT_EQ(texts.front(), "0010");
    EXPECT_EQ(texts[1], "0009");
    EXPECT_EQ(texts.back(), "0000");
    for (const auto& text : texts)
        EXPECT_EQ(text.size(), 4u) << text;
}

// The increment counts only by its value, so its spelling, blanks or base cannot show in the
// names. The start text is different: it appears as typed on row 1 and sets the width.
TEST(RunNumbersTest, EqualIncrementTextsGiveEqualNames)
{
    const auto reference = runNumbers("0001", "1", 12);
    for (const char* increment : {"+1", "1", "0001", "1.0", " 1", "1E0", "&H1", "&O1"}) {
        SCOPED_TRACE(increment);
        EXPECT_EQ(runNumbers("0001", increment, 12), reference);
    }
}

TEST(RunStateTest, StartKeepsTheTextAndAdvanceAddsBeforePadding)
{
    // The blanks around 0001 do not change the value 1 but make the text six characters long. So
    // 3.5 becomes "0003.5" and then 6 becomes "000006".
    auto state = RunState::start(" 0001 ", "2.5");
    EXPECT_EQ(state.numberText, " 0001 ");
    EXPECT_EQ(state.numberValue, 1);
    EXPECT_EQ(state.incrementStep, 2.5);

    state.advance();
    EXPECT_EQ(state.numberValue, 3.5);
    EXPECT_EQ(state.numberText, "0003.5");
    state.advance();
    EXPECT_EQ(state.numberValue, 6);
    EXPECT_EQ(state.numberText, "000006");
}

TEST(RunStateTest, RepeatedAdditionNotMultiplication)
{
    // 0.1 added ten times is not 1 in binary, but the written number rounds back to it; the
    // width is that of "0.9" before it
    auto state = RunState::start("0", "0.1");
    for (int i = 0; i < 10; ++i)
        state.advance();
    EXPECT_NE(state.numberValue, 1.0);
    // The expected value repeats the same chain of additions, so it carries the same rounding
    // errors. Computing start plus ten times the step would give exactly 1 and fail.
    EXPECT_EQ(state.numberValue, 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1);
    EXPECT_EQ(state.numberText, "001");
}

TEST(RunStateTest, HugeNumbersStayFinite)
{
    auto state = RunState::start("40000", "1e300");
    state.advance();
    EXPECT_EQ(state.numberText, "1E+300");

    auto huge = RunState::start("1e308", "1e308");
    huge.advance();
    huge.advance();
    // Only the text stays finite: 1e308 + 1e308 overflows to infinity in numberValue and later
    // steps cannot bring it back. Writing it gives the largest double instead.
    EXPECT_TRUE(std::isinf(huge.numberValue));
    EXPECT_EQ(huge.numberText, "1.79769313486232E+308");
}

struct PadCase
{
    double number;
    // Only the length of this text matters, counted in characters: "ab\xc3\xa4" is four bytes but
    // three characters, so 3 becomes "003".
    std::string previous;
    std::string expected;
};

// The sign is dropped before the width is measured, so -1 after "0001" gives "0001" again. Zeros
// go in front of the whole text, exponent form included: "1E-07" has five characters and gets four
// zeros to reach nine.
TEST(PadNumberTest, ZeroFillsTheDigitsNeverCuts)
{
    const PadCase cases[] = {
        {2, "0001", "0002"},
        {12345, "0001", "12345"},
        {5, "", "5"},
        {0, "", "0"},
        {-12, "0", "12"},
        {-1, "0001", "0001"},
        {0.5, "0001", "00.5"},
        {-0.5, "01", "0.5"},
        {1e20, "0001", "1E+20"},
        {1e-7, "000000000", "00001E-07"},
        {kInf, "01", "1.79769313486232E+308"},
        {-kInf, "01", "1.79769313486232E+308"},
        {kNaN, "0001", "0000"},
        {3, "ab\xc3\xa4", "003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(padNumber(c.number, c.previous), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Rounding, preview column and last number

TEST(RoundToInt16Test, NearestHalfToEvenSaturating)
{
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4. 0.49999999999999994 is the double just
    // below 0.5, and adding 0.5 and cutting would wrongly give 1. Limits must be applied before
    // the conversion to an integer, since converting an out-of-range double is undefined in C++.
    const std::pair<double, int> cases[] = {
        {0, 0},           {2.5, 2},           {3.5, 4},         {-2.5, -2},
        {-3.5, -4},       {0.5, 0},           {-0.5, 0},        {1.5, 2},
        {2.4, 2},         {2.6, 3},           {-2.6, -3},       {0.49999999999999994, 0},
        {32766.5, 32766}, {32767, 32767},     {32767.5, 32767}, {32768, 32767},
        {40000, 32767},   {65535, 32767},     {1e300, 32767},   {DBL_MAX, 32767},
        {kInf, 32767},    {-32767.5, -32768}, {-32768, -32768}, {-32768.5, -32768},
        {-40000, -32768}, {-1e300, -32768},   {-kInf, -32768},  {kNaN, 0},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(roundToInt16(value), expected);
    }
}

TEST(RoundToInt16Test, IgnoresTheFloatingPointRoundingMode)
{
    const int previous = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        // volatile keeps the compiler from working out the results in advance under the default
        // mode.
        volatile double half = 2.5, below = 2.4, negative = -3.5;
        EXPECT_EQ(roundToInt16(half), 2) << mode;
        EXPECT_EQ(roundToInt16(below), 2) << mode;
        EXPECT_EQ(roundToInt16(negative), -4) << mode;
    }
    // The mode belongs to the thread and would otherwise carry over into later tests.
    std::fesetround(previous);
}

TEST(PreviewNumbersTest, RoundedIncrementUnroundedStart)
{
    using Texts = std::vector<std::string>;
    // The increment is rounded like roundToInt16 before it is added, the start is not. So "0001"
    // by 2.5 steps by 2 and shows 1, 3, 5 where the run itself gives 1, 3.5, 6; 1e300 becomes a
    // step of 32767. The texts have numberToText's sign place and no zero padding.
    const struct
    {
        std::string start, increment;
        std::size_t rows;
        Texts expected;
    } cases[] = {
        {"0001", "2.5", 3, {" 1", " 3", " 5"}},
        {"0001", "3.5", 3, {" 1", " 5", " 9"}},
        {"0001", "1", 0, {}},
        {"0001", "1", 1, {" 1"}},
        {"abc", "1", 2, {" 0", " 1"}},
        {"", "", 2, {" 0", " 0"}},
        {"0010", "-1", 3, {" 10", " 9", " 8"}},
        {"0", "-1", 2, {" 0", "-1"}},
        {"1.5", "1", 2, {" 1.5", " 2.5"}},
        {"0001", "0.4", 2, {" 1", " 1"}},
        {"40000", "1e300", 3, {" 40000", " 72767", " 105534"}},
        {"0001", "&HFFFF", 2, {" 1", " 32768"}},
        {"0", "-1e300", 2, {" 0", "-32768"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + " by " + c.increment);
        EXPECT_EQ(previewNumbers(c.start, c.increment, c.rows), c.expected);
    }
}

// The result is start + (rows - 1) * increment, and only this sum is rounded: 1 + 2 * 2.5 gives 6,
// where the preview ends at 5. rows is unsigned, so for zero rows the count of steps has to become
// -1 instead of wrapping to a huge number.
TEST(LastNumberTest, StartPlusStepsRoundedAndSaturated)
{
    const struct
    {
        std::string start, increment;
        std::size_t rows;
        int last;
    } cases[] = {
        {"0003", "-1", 4, 0},
        {"0003", "-1", 5, -1},
        {"0001", "1", 1, 1},
        {"5", "1000", 1, 5}, // one row: the start, whatever the increment
        {"0001", "1", 0, 0}, // no rows: start minus increment
        {"5", "2", 0, 3},
        {"0001", "1", 3, 3},
        {"0001", "2.5", 3, 6},
        {"0", "0.25", 3, 0}, // 0.5 goes to the even 0
        {"0", "0.75", 3, 2}, // 1.5 goes to the even 2
        {"-0.5", "0", 1, 0}, // rounds to 0, so no false warning
        {"-2.5", "0", 1, -2},
        {"40000", "1", 1, 32767},
        {"40000", "1e300", 3, 32767},
        {"0", "&HFFFF", 2, 32767},
        {"0", "1e300", 32767, 32767},
        {"1e300", "-1e300", 2, 0},
        {"1e308", "1e308", 3, 32767},
        {"-1e308", "-1e308", 3, -32768},
        {"-40000", "1", 1, -32768},
        {"0", "-1e300", 2, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + " by " + c.increment + " rows " + std::to_string(c.rows));
        const auto last = lastTargetNumber(c.start, c.increment, c.rows);
        EXPECT_EQ(last, c.last);
        // Only a last number below zero is invalid: "0003" by -1 is accepted for four rows, ending
        // at 0, and refused for five.
        EXPECT_EQ(incrementIsInvalid(last), c.last < 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Increment warning

TEST(RunNumbersGoBelowZeroTest, AnyNumberOfTheRunAsTheRunComputesIt)
{
    struct Case
    {
        const char* start;
        const char* increment;
        std::size_t rows;
        bool below;
    };
    // This check looks at the unrounded value of each row, the first included, so it catches runs
    // whose rounded last number looks fine. It matters because padding drops the "-": "0001" by -2
    // gives 1 and -1, both written "0001".
    const Case cases[] = {
        {"0003", "-1", 4, false},   // 3 2 1 0: down to zero is fine
        {"0003", "-1", 5, true},    // ... -1
        {"0001", "-0.5", 3, false}, // 1 0.5 0
        {"0001", "-0.5", 4, true},  // -0.5 rounds to 0 for the last number, but is negative
        {"-0003", "1", 5, true},    // the first number is negative, the last is not
        {"-0003", "1", 1, true},
        {"0000", "1", 0, false}, // no rows, no numbers (start minus increment is no row)
        {"0000", "-1", 0, false},
        {"0", "0.1", 3, false},
        {"0.3", "-0.1", 4, true},  // 0.3 - 0.1 - 0.1 - 0.1 is a hair below zero in doubles
        {"0.5", "-0.1", 6, false}, // 0.5 ... 0.0 (here the additions land on zero or above)
    };
    for (const Case& c : cases)
        EXPECT_EQ(runNumbersGoBelowZero(c.start, c.increment, c.rows), c.below)
            << c.start << " " << c.increment << " x" << c.rows;
}

TEST(IncrementErrorTest, ExactTitleAndText)
{
    EXPECT_EQ(incrementErrorTitle(), "                    INVALID INCREMENT VALUE");
    // The literals join into one text. Its blanks are part of the comparison, and its lines are
    // separated by a lone carriage return, two in a row leaving an empty line.
    EXPECT_EQ(incrementErrorText(),
              "                                        ERROR"
              "\r"
              "\r"
              "    INCREMENT value will produce NEGATIVE target file names!       "
              "\r"
              "                 Change it or choose more files to rename!");
    EXPECT_EQ(incrementErrorText().find('\n'), std::string::npos);
}

} // namespace
} // namespace quillet
