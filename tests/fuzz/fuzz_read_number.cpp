// readNumber on arbitrary bytes: it must stay inside the text, give a finite value, ignore
// blanks, tabs and line feeds wherever they are, stop at the first character that fits no
// rule, and agree with the standard converter on texts that are plain decimal numbers.
#include "rename/target_names.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isSkipped(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// An independent reading of the texts that are nothing but one decimal number.
bool plainDecimal(const std::string& text, double& value)
{
    static const std::regex pattern("[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([Ee][+-]?[0-9]+)?");
    if (text.size() > 64 || !std::regex_match(text, pattern))
        return false;
    std::string_view digits = text;
    const bool negative = digits.front() == '-';
    if (digits.front() == '+' || digits.front() == '-')
        digits.remove_prefix(1);
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return false;
    value = negative ? -value : value;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The bytes as they are, with no terminator after them, so a read past the end is caught.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = quillet::readNumber(text);
    check(std::isfinite(value));
    check(value != 0 || !std::signbit(value));

    std::string stripped(text);
    stripped.erase(std::remove_if(stripped.begin(), stripped.end(), isSkipped), stripped.end());
    check(quillet::readNumber(stripped) == value);

    // '#' fits no rule anywhere, so adding it after the text changes nothing
    check(quillet::readNumber(stripped + "#") == value);

    double expected = 0;
    if (plainDecimal(stripped, expected))
        check(value == (expected == 0 ? 0.0 : expected));
    return 0;
}
