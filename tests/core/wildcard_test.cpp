/*
 * Pins down how file names are matched against wildcard text, and which names count as hidden.
 * Most tests are tables of pattern, name and expected result, fed through one helper that builds a
 * fresh matcher for each row, so no row depends on another. They go from plain stars and question
 * marks to the optional ".*" ending, case folding, malformed UTF-8 and lists split at semicolons.
 * Text that holds no pattern at all, and the hidden-name check, are tested directly.
 */
#include "browse/wildcard.h"

#include <gtest/gtest.h>
#include <string>

namespace quillet {
namespace {

struct MatchRow
{
    const char* pattern;
    // Raw bytes, so a row can hold Latin-1 or broken UTF-8. Built from a plain literal, it would
    // end at the first zero byte.
    std::string name;
    bool matches;
};

void expectRows(std::initializer_list<MatchRow> rows)
{
    // EXPECT, not ASSERT, lets the remaining rows run after a failure. Each failure reports this
    // same line, so the streamed pattern and name are what tell the rows apart.
    for (const MatchRow& row : rows)
        EXPECT_EQ(WildcardPattern(row.pattern).matches(row.name), row.matches)
            << "pattern \"" << row.pattern << "\" name \"" << row.name << "\"";
}

TEST(WildcardPattern, StarAndQuestionMark)
{
    // "a*b*c" on "abcbc" needs a retry: the first "c" is not the end of the name, so a star must
    // stretch over "cb" or "bc". The long run of "a" has no "b", which makes a matcher that tries
    // each split between the stars very slow.
    expectRows({
        {"*", "anything.jpg", true},
        {"*", "", true},
        {"*.jpg", "a.jpg", true},
        {"*.jpg", ".jpg", true},
        {"*.jpg", "a.jpeg", false},
        {"*.jpg", "a.jpg.bak", false},
        {"*.jpg", "a.bak.jpg", true},
        {"IMG*", "IMG", true},
        {"IMG*", "IMG_0001.JPG", true},
        {"IMG*", "XIMG", false},
        {"a*b*c", "abc", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
        {"a*b*c", "abcbc", true},
        {"a*b*c", "abcb", false},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"**.jpg", "x.jpg", true},
        {"?", "a", true},
        {"?", "", false},
        {"?", "ab", false},
        {"img?.jpg", "img1.jpg", true},
        {"img?.jpg", "img.jpg", false},
        {"img?.jpg", "img12.jpg", false},
        {"img??.jpg", "img12.jpg", true},
        {"*?", "", false},
        {"*?", "x", true},
        {"?*?", "x", false},
        {"exact", "exact", true},
        {"exact", "exact2", false},
        {"exact", "exac", false},
        {"", "", true},
    });
}

TEST(WildcardPattern, TrailingDotStarAlsoMatchesNamesWithoutExtension)
{
    // The final ".*" stands for nothing, or for a dot and whatever follows. So "abc.*" takes "abc"
    // and "abc.txt", but in "abcd" the "d" sits where only a dot or the end fits.
    expectRows({
        {"*.*", "a.b", true},
        {"*.*", "no_dot", true},
        {"*.*", "trailing.", true},
        {"*.*", ".hidden", true},
        {"*.*", "", true},
        {"abc*.*", "abc", true},
        {"abc*.*", "abcdef", true},
        {"abc*.*", "abc.d.e", true},
        {"abc*.*", "ab", false},
        {"abc.*", "abc", true},
        {"abc.*", "abc.txt", true},
        {"abc.*", "abcd", false},
        {"?.*", "x", true},
        {"?.*", "xy", false},
        // Only a final ".*" gets this: a dot elsewhere must be there.
        {"*.*x", "abx", false},
        {"*.j*", "a", false},
    });
    EXPECT_TRUE(WildcardPattern("*.*").matchesEverything());
    EXPECT_TRUE(WildcardPattern("*").matchesEverything());
    EXPECT_FALSE(WildcardPattern("*.jpg").matchesEverything());
    // Dropping the optional ending still leaves "a*", which demands a leading "a".
    EXPECT_FALSE(WildcardPattern("a*.*").matchesEverything());
}

TEST(WildcardPattern, CaseIsIgnoredForAsciiAndCommonScripts)
{
    // The pairs lie at different distances: м is U+043C and М U+041C, 0x20 apart, but ё U+0451 and
    // Ё U+0401 are 0x50 apart. A hex escape swallows any hex digits after it, so a letter from a
    // to f there needs a split literal.
    expectRows({
        {"*.jpg", "A.JPG", true},
        {"*.JPG", "a.jpg", true},
        {"img_*", "IMG_0001.JPG", true},
        {"\xc3\xa9t\xc3\xa9*", "\xc3\x89T\xc3\x89.txt", true}, // été / ÉTÉ
        {"*\xc5\x82*",
         "\xc5\x81"
         "ODZ",
         true},                                                         // ł / Ł (odd capital)
        {"\xce\xb1*", "\xce\x91\xce\x92", true},                        // α / ΑΒ
        {"\xd0\xbc\xd0\xb8\xd1\x80", "\xd0\x9c\xd0\x98\xd0\xa0", true}, // мир / МИР
        {"\xd1\x91*", "\xd0\x81lka", true},                             // ё / Ё
        {"\xc3\xa9*", "e", false},                                      // no accent folding
        {"[ab]", "a", false},                                           // no character classes
        {"[ab]", "[AB]", true},
    });
}

TEST(WildcardPattern, QuestionMarkIsOneCharacterOrOneStrayByte)
{
    // In "*\xa9" the pattern byte is a stray, so it cannot match the second byte of a whole é;
    // with one more \xa9 after it, the star takes "café" and the stray matches.
    expectRows({
        {"caf?", "caf\xc3\xa9", true}, // é in UTF-8: one character
        {"caf??", "caf\xc3\xa9", false},
        {"caf?", "caf\xe9", true},       // é in Latin-1: one byte
        {"?", "\xf0\x9f\x93\xb7", true}, // a 4-byte code point
        {"??", "\xe2\x82", true},        // a cut sequence: two stray bytes
        {"?", "\xe2\x82", false},
        {"?x", "\xc3x", true},         // lead byte followed by a non-continuation
        {"?", "\xc0\x80", false},      // overlong: two stray bytes
        {"??", "\xed\xa0\x80", false}, // a surrogate: three stray bytes
        {"???", "\xed\xa0\x80", true},
        {"*\xe9", "caf\xe9", true}, // a stray byte matches itself
        {"*\xe9", "caf\xc3\xa9", false},
        {"*\xc9", "caf\xe9", false},     // stray bytes are not case-folded
        {"*\xa9", "caf\xc3\xa9", false}, // a "*" never ends inside a character
        {"*\xa9", "caf\xc3\xa9\xa9", true},
    });
}

TEST(WildcardPattern, SeveralPatternsSeparatedBySemicolon)
{
    // An empty part is skipped rather than matching everything, hence "*.jpg;" refuses "a.png". In
    // "b;a " the last blank touches no semicolon, so it stays.
    expectRows({
        {"*.jpg;*.png", "a.png", true},
        {"*.jpg;*.png", "a.jpg", true},
        {"*.jpg;*.png", "a.gif", false},
        {"*.jpg ; *.png", "a.png", true},
        {"*.jpg ;  *.png", "a.jpg", true},
        {"*.jpg;;*.png", "a.png", true},
        {"*.jpg;", "a.jpg", true},
        {"*.jpg;", "a.png", false},
        {"a*.*;b", "a", true},
        {"a*.*;b", "b", true},
        {"a*.*;b", "c", false},
        // Blanks away from a ";" belong to the pattern.
        {" a", "a", false},
        {" a", " a", true},
        {"a ", "a ", true},
        {" a;b", " a", true},
        {" a;b", "a", false},
        {"b;a ", "a ", true},
    });
}

TEST(WildcardPattern, TextWithoutAPatternMatchesEveryFile)
{
    // A lone blank counts as no pattern here, although " a" keeps its blank.
    for (const char* text : {"", " ", ";", " ; ", ";;"}) {
        WildcardPattern p(text);
        EXPECT_TRUE(p.matchesEverything()) << '"' << text << '"';
        EXPECT_TRUE(p.matches("a.jpg")) << '"' << text << '"';
        EXPECT_TRUE(p.matches("no_dot")) << '"' << text << '"';
    }
}

TEST(HiddenName, LeadingDotOnly)
{
    EXPECT_TRUE(isHiddenName(".hidden"));
    EXPECT_TRUE(isHiddenName(".jpg"));
    EXPECT_FALSE(isHiddenName("visible.jpg"));
    EXPECT_FALSE(isHiddenName("a.b"));
    // Only the very first character counts, and here it is a blank.
    EXPECT_FALSE(isHiddenName(" .x"));
    EXPECT_FALSE(isHiddenName(""));
}

} // namespace
} // namespace quillet
