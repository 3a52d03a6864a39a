#include "rename/target_names.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace quillet {

namespace {

// The reader treats these as if they were not there at all, also between digits.
bool isSkipped(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks a text as readNumber sees it: the skipped characters do not exist. Past the end it
// answers '\0', which no rule accepts, so reading simply stops there.
class NumberCursor
{
public:
    explicit NumberCursor(std::string_view text) : m_text(text) { skipBlanks(); }

    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    void next()
    {
        ++m_pos;
        skipBlanks();
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && isSkipped(m_text[m_pos]))
            ++m_pos;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Past these decimal orders of magnitude no double is near: the value saturates or vanishes
// without asking the converter (whose exponent would otherwise have to hold any typed length).
constexpr std::int64_t kOverflowOrder = 310;
constexpr std::int64_t kUnderflowOrder = -330;
// Caps a typed exponent; any text long enough to bring it back into range would not fit in memory.
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

int digitValue(char c, int base)
{
    int value = -1;
    if (isDigit(c))
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    return value < base ? value : -1;
}

// "&H" and "&O" numbers are unsigned magnitudes of any length: &HFFFF is 65535, not a 16-bit
// pattern for -1, because the text gives no width that a sign bit could belong to. They are
// exact up to 2^53 and saturate at DBL_MAX like decimal numbers do.
double readRadixNumber(NumberCursor& cursor, int base)
{
    double value = 0;
    for (int digit = digitValue(cursor.peek(), base); digit >= 0;
         digit = digitValue(cursor.peek(), base)) {
        value = value * base + digit;
        if (value > DBL_MAX)
            value = DBL_MAX;
        cursor.next();
    }
    return value;
}

double readDecimalNumber(NumberCursor& cursor)
{
    bool negative = false;
    if (cursor.peek() == '+' || cursor.peek() == '-') {
        negative = cursor.peek() == '-';
        cursor.next();
    }

    // The value is 0.<significant> x 10^order; leading zeros only move the order, so a text
    // of any length never reaches the converter with more than its meaningful digits.
    std::string significant;
    std::int64_t order = 0;
    bool sawDigit = false;
    for (; isDigit(cursor.peek()); cursor.next()) {
        sawDigit = true;
        if (significant.empty() && cursor.peek() == '0')
            continue;
        significant.push_back(cursor.peek());
        ++order;
    }
    if (cursor.peek() == '.') {
        cursor.next();
        for (; isDigit(cursor.peek()); cursor.next()) {
            sawDigit = true;
            if (significant.empty() && cursor.peek() == '0')
                --order;
            else
                significant.push_back(cursor.peek());
        }
    }
    if (!sawDigit)
        return 0;

    // "E" without digits after it (and its sign) is where the number ends, not an exponent.
    if (cursor.peek() == 'E' || cursor.peek() == 'e') {
        cursor.next();
        bool negativeExponent = false;
        if (cursor.peek() == '+' || cursor.peek() == '-') {
            negativeExponent = cursor.peek() == '-';
            cursor.next();
        }
        std::int64_t exponent = 0;
        for (; isDigit(cursor.peek()); cursor.next())
            exponent = std::min(exponent * 10 + (cursor.peek() - '0'), kExponentCap);
        order += negativeExponent ? -exponent : exponent;
    }

    while (!significant.empty() && significant.back() == '0')
        significant.pop_back();
    // Zero has no sign here: "-0" must not come out as a number that prints as "-0".
    if (significant.empty() || order < kUnderflowOrder)
        return 0;
    if (order > kOverflowOrder)
        return negative ? -DBL_MAX : DBL_MAX;

    const auto digitCount = static_cast<std::int64_t>(significant.size());
    significant.push_back('e');
    significant += std::to_string(order - digitCount);
    double magnitude = 0;
    const char* first = significant.data();
    const auto result = std::from_chars(first, first + significant.size(), magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        if (order <= 0)
            return 0;
        magnitude = DBL_MAX;
    }
    return negative ? -magnitude : magnitude;
}

// The width the user sees in the text box: characters, not the bytes of their UTF-8 form.
std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

// A text that does not fit double reads as +-DBL_MAX rather than infinity, and one too small
// reads as 0: a parameter is always a finite number, so the arithmetic after it needs no
// special case for what a user typed. Only "E"/"e" start an exponent; "&h" and "&o" may be
// written in either case too.
double readNumber(std::string_view text)
{
    NumberCursor cursor(text);
    if (cursor.peek() == '&') {
        cursor.next();
        switch (cursor.peek()) {
        case 'H':
        case 'h':
            cursor.next();
            return readRadixNumber(cursor, 16);
        case 'O':
        case 'o':
            cursor.next();
            return readRadixNumber(cursor, 8);
        default:
            return 0;
        }
    }
    return readDecimalNumber(cursor);
}

// General form with 15 significant digits ("%.15G" without the locale): whole numbers below
// 10^15 come out as plain digits, everything that would need more digits, or more than four
// zeros after the ".", in exponent form ("1E+15", "1.5E-07"). A number below 1 keeps its zero
// before the "." ("0.5"), which reads the same and cannot be mistaken for a lone dot in a name.
// Rounding to 15 digits also hides the binary noise of repeated additions (0.1 + 0.2 is 0.3).
// Infinity is written as the largest double, the value readNumber saturates to, and NaN as
// 0, as roundToInt16 takes it, so a name never holds "inf" or "nan".
std::string numberToText(double value)
{
    if (std::isnan(value) || value == 0)
        return " 0";
    if (std::isinf(value))
        value = std::copysign(DBL_MAX, value);

    std::array<char, 32> buffer{};
    const double magnitude = std::fabs(value);
    std::to_chars_result result;
    // A run counts in whole numbers nearly always, and the general form of a whole number
    // below 10^15 is its digits: written as an integer, which is many times faster.
    if (magnitude < 1e15 && magnitude == std::floor(magnitude))
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                               static_cast<std::int64_t>(magnitude));
    else
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                               std::chars_format::general, 15);
    std::string text(1, value < 0 ? '-' : ' ');
    for (const char* p = buffer.data(); p != result.ptr; ++p)
        text.push_back(*p == 'e' ? 'E' : *p);
    return text;
}

std::string padNumber(double number, std::string_view previousText)
{
    const std::size_t width = characterCount(previousText);
    const std::string text = numberToText(number);
    const std::string_view digits = std::string_view(text).substr(1);
    std::string padded;
    if (digits.size() < width)
        padded.assign(width - digits.size(), '0');
    padded.append(digits);
    return padded;
}

std::string extractExtension(std::string_view value)
{
    const auto dot = value.find('.');
    if (dot == std::string_view::npos)
        return {};
    return std::string(value.substr(dot + 1));
}

std::string targetExtension(std::string_view sourceName, std::string_view extensionText)
{
    if (extensionText == kKeepExtension)
        return extractExtension(sourceName);
    return std::string(extensionText);
}

std::string targetName(std::string_view prefix, std::string_view numberText,
                       std::string_view extension)
{
    std::string name;
    name.reserve(prefix.size() + numberText.size() + extension.size() + 1);
    name += prefix;
    name += numberText;
    if (!extension.empty()) {
        name += '.';
        name += extension;
    }
    return name;
}

// Rounds by hand rather than through the floating-point environment, so a rounding mode set
// elsewhere cannot change a number, and clamps before converting, since converting a double
// outside the range is undefined and in practice wraps into a false negative.
std::int16_t roundToInt16(double value)
{
    if (std::isnan(value))
        return 0;
    double rounded = std::round(value); // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(rounded, 2.0) != 0)
        rounded -= std::copysign(1.0, value);
    if (rounded <= INT16_MIN)
        return INT16_MIN;
    if (rounded >= INT16_MAX)
        return INT16_MAX;
    return static_cast<std::int16_t>(rounded);
}

std::vector<double> previewValues(std::string_view startText, std::string_view incrementText,
                                  std::size_t rows)
{
    std::vector<double> values(rows);
    double value = readNumber(startText);
    const double step = roundToInt16(readNumber(incrementText));
    for (std::size_t row = 0; row < rows; ++row) {
        if (row > 0)
            value += step;
        values[row] = value;
    }
    return values;
}

std::vector<std::string> previewNumbers(std::string_view startText, std::string_view incrementText,
                                        std::size_t rows)
{
    std::vector<std::string> numbers;
    numbers.reserve(rows);
    for (double value : previewValues(startText, incrementText, rows))
        numbers.push_back(numberToText(value));
    return numbers;
}

std::int16_t lastTargetNumber(std::string_view startText, std::string_view incrementText,
                              std::size_t rows)
{
    // In double, so that zero rows give -1 steps instead of a wrapped unsigned count.
    const double steps = static_cast<double>(rows) - 1.0;
    return roundToInt16(readNumber(startText) + steps * readNumber(incrementText));
}

bool incrementIsInvalid(std::int16_t lastNumber)
{
    return lastNumber < 0;
}

bool runNumbersGoBelowZero(std::string_view startText, std::string_view incrementText,
                           std::size_t rows)
{
    if (rows == 0)
        return false;
    RunState state = RunState::start(startText, incrementText);
    if (state.numberValue < 0)
        return true;
    // The same additions as RunState::advance, so that rounding drifts exactly as the run's.
    for (std::size_t row = 1; row < rows; ++row)
        state.numberValue += state.incrementStep;
    return state.numberValue < 0;
}

std::string incrementErrorTitle()
{
    return std::string(20, ' ') + "INVALID INCREMENT VALUE";
}

std::string incrementErrorText()
{
    const std::string lines[] = {
        std::string(40, ' ') + "ERROR",
        "",
        std::string(4, ' ') + "INCREMENT value will produce NEGATIVE target file names!" +
            std::string(7, ' '),
        std::string(17, ' ') + "Change it or choose more files to rename!",
    };
    std::string text;
    for (const auto& line : lines) {
        if (&line != &lines[0])
            text += '\r';
        text += line;
    }
    return text;
}

RunState RunState::start(std::string_view startText, std::string_view incrementText)
{
    RunState state;
    state.numberText = std::string(startText);
    state.numberValue = readNumber(startText);
    state.incrementStep = readNumber(incrementText);
    return state;
}

void RunState::advance()
{
    numberValue += incrementStep;
    numberText = padNumber(numberValue, numberText);
}

} // namespace quillet
