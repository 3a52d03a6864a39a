#pragma once

#include "platform/file_system.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The file list's pattern, compiled once and then matched against every name of a directory.
//
// - "*" stands for any run of characters, also an empty one; "?" for exactly one character.
//   A character is one UTF-8 sequence where the name is well-formed UTF-8 there, else one
//   byte, so "?" also matches a single byte of a Latin-1 name.
// - Letters match without regard to case (see foldCase); there is no escape, so "*" and "?"
//   are always wildcards.
// - A pattern ending in ".*" also matches the names its part before ".*" matches: "*.*"
//   matches every file, also one without a dot, and "abc*.*" matches "abc" and "abcd".
// - Several patterns can be given separated by ";" ("*.jpg;*.png"); a name matches when it
//   matches one of them. Blanks next to a ";" are dropped so "*.jpg; *.png" works; a pattern
//   without ";" is taken exactly as typed, leading and trailing blanks included.
// - A text with no pattern in it (empty, blanks or ";" only) matches every file: an empty box
//   means no filter, not an empty directory.
class WildcardPattern
{
public:
    explicit WildcardPattern(std::string_view text = "*");

    bool matches(std::string_view name) const;

    // True when every name matches, so a caller can skip matching altogether.
    bool matchesEverything() const { return m_everything; }

private:
    // One alternative: case-folded characters with kAnyRun/kAnyOne for the wildcards.
    using Tokens = std::vector<char32_t>;

    static bool matchTokens(const Tokens& tokens, std::string_view name);

    std::vector<Tokens> m_alternatives;
    bool m_everything = false;
};

} // namespace quillet
