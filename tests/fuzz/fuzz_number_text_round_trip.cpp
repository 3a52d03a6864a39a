// numberToText then readNumber. The text holds 15 significant digits, so:
//  - a whole number below 10^15 comes back exactly, and is written without "." or "E";
//  - any other finite number comes back within the rounding of its 15th digit (relative
//    5e-15) plus the rounding of the parse (relative 1.1e-16, or half the smallest step for
//    a subnormal);
//  - infinities come back as the largest double of their sign, NaN as 0;
//  - the text of the number read back is the same text, so a row number written into a name
//    and read again does not drift.
#include "rename/target_names.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size != sizeof(double))
        return -1;
    double x = 0;
    std::memcpy(&x, data, sizeof x);

    const std::string text = quillet::numberToText(x);
    check(text.find_first_not_of(" -0123456789.E+", 1) == std::string::npos);
    const double y = quillet::readNumber(text);
    check(std::isfinite(y));

    if (std::isnan(x)) {
        check(y == 0);
    } else if (std::isinf(x)) {
        check(y == std::copysign(DBL_MAX, x));
    } else if (x == std::trunc(x) && std::fabs(x) < 1e15) {
        check(y == x);
        check(text.find_first_of(".E") == std::string::npos);
    } else {
        check(std::fabs(y - x) <= 5.2e-15 * std::fabs(x) + DBL_TRUE_MIN);
    }
    check(quillet::numberToText(y) == text);
    return 0;
}
