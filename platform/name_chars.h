#pragma once

#include <cstddef>
#include <string_view>

namespace quillet {

// File names are bytes; for matching and ordering they are read as characters. A well-formed
// UTF-8 sequence is one character, its case-folded code point; a byte that is not part of one
// (a Latin-1 name, a cut sequence) is a character of its own, kStrayByte + the byte, which
// lies above every code point, so such a name is still matched and ordered byte by byte.
inline constexpr char32_t kStrayByte = 0x110000;

struct NameChar
{
    char32_t unit;
    std::size_t length; // bytes taken from the name
};

// Simple case folding, locale-independent: ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic capitals map to their small letters. Folds that change the number of letters
// (German sharp s, ligatures) are left out, as are other scripts.
char32_t foldCase(char32_t cp);

NameChar decodeNonAscii(std::string_view name, std::size_t pos);

// The character at `pos` (< name.size()), case-folded.
inline NameChar nameCharAt(std::string_view name, std::size_t pos)
{
    unsigned char c = static_cast<unsigned char>(name[pos]);
    if (c < 0x80)
        return {char32_t(c >= 'A' && c <= 'Z' ? c + 32 : c), 1};
    return decodeNonAscii(name, pos);
}

} // namespace quillet
