// padNumber with any double (infinities and NaNs included) and any previous text: the result
// is the digits of the number, never cut, zero-filled to the character width of the text.
#include "rename/target_names.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    double number = 0;
    const std::size_t numberBytes = size < sizeof number ? size : sizeof number;
    std::memcpy(&number, data, numberBytes);
    const std::string_view previous(reinterpret_cast<const char*>(data) + numberBytes,
                                    size - numberBytes);

    const std::string text = quillet::numberToText(number);
    check(text.size() >= 2 && text.size() <= 22);
    check(text[0] == (number < 0 ? '-' : ' '));
    const std::string digits = text.substr(1);

    const std::string padded = quillet::padNumber(number, previous);
    check(padded.find_first_not_of("0123456789.E+-") == std::string::npos);
    check(padded.size() >= characterCount(previous));
    check(padded.size() >= digits.size());
    check(padded.size() == digits.size() || padded.size() == characterCount(previous));
    const std::size_t zeros = padded.size() - digits.size();
    check(padded.compare(zeros, std::string::npos, digits) == 0);
    check(padded.find_first_not_of('0') >= zeros);

    // the next row measured against this one keeps its width
    check(quillet::padNumber(number, padded) == padded);
    return 0;
}
