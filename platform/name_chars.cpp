#include "platform/name_chars.h"

namespace quillet {

char32_t foldCase(char32_t cp)
{
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    if (cp < 0x100) {
        if (cp == 0xB5) // micro sign folds to Greek small mu
            return 0x3BC;
        return cp >= 0xC0 && cp <= 0xDE && cp != 0xD7 ? cp + 32 : cp;
    }
    if (cp < 0x180) {
        // Latin Extended-A pairs capital/small letters, mostly with the capital on the even
        // code point; 0x139-0x148 and 0x179-0x17E have it on the odd one.
        if (cp == 0x178)
            return 0xFF;
        if (cp == 0x17F)
            return 's';
        if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E))
            return cp % 2 == 1 ? cp + 1 : cp;
        if (cp == 0x130 || cp == 0x131 || cp == 0x138 || cp == 0x149)
            return cp;
        return cp % 2 == 0 ? cp + 1 : cp;
    }
    if (cp >= 0x370 && cp < 0x400) {
        if (cp == 0x386)
            return 0x3AC;
        if (cp >= 0x388 && cp <= 0x38A)
            return cp + 37;
        if (cp == 0x38C)
            return 0x3CC;
        if (cp == 0x38E || cp == 0x38F)
            return cp + 63;
        if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2)
            return cp + 32;
        if (cp == 0x3C2) // final sigma
            return 0x3C3;
        return cp;
    }
    if (cp >= 0x400 && cp < 0x530) {
        if (cp < 0x410)
            return cp + 80;
        if (cp < 0x430)
            return cp + 32;
        if ((cp >= 0x460 && cp <= 0x481) || (cp >= 0x48A && cp <= 0x4BF) ||
            (cp >= 0x4D0 && cp <= 0x52F))
            return cp % 2 == 0 ? cp + 1 : cp;
        if (cp == 0x4C0)
            return 0x4CF;
        if (cp >= 0x4C1 && cp <= 0x4CE)
            return cp % 2 == 1 ? cp + 1 : cp;
        return cp;
    }
    return cp;
}

NameChar decodeNonAscii(std::string_view name, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
    const unsigned char lead = byte(pos);
    const std::size_t left = name.size() - pos;
    // The ranges of the second byte exclude overlong forms, surrogates and values past
    // U+10FFFF, so that every accepted sequence is the one encoding of its code point.
    std::size_t length;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            lo = 0xA0;
        else if (lead == 0xED)
            hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F;
    } else {
        return {kStrayByte + lead, 1};
    }
    if (left < length || byte(pos + 1) < lo || byte(pos + 1) > hi)
        return {kStrayByte + lead, 1};
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80)
            return {kStrayByte + lead, 1};
        cp = (cp << 6) | (c & 0x3F);
    }
    return {foldCase(cp), length};
}

} // namespace quillet
