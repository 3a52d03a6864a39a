#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The numeric value of a parameter text: a lenient read of its leading number (blanks, tabs
// and line feeds skipped anywhere; sign, digits, one ".", exponent; "&H"/"&O" whole numbers).
// Text without a leading number reads as 0. Never throws.
double readNumber(std::string_view text);

// Decimal text of a number with a sign position in front: " 3", "-12", " 2.5".
// "." is the separator whatever the locale.
std::string numberToText(double value);

// The number text of the next row: the digits of `number` zero-filled to the width of the
// previous row's text, never cut.
std::string padNumber(double number, std::string_view previousText);

// Everything after the first "." of a file name, or "" when it holds none.
std::string extractExtension(std::string_view value);

// The extension text that keeps each source's own extension.
inline constexpr std::string_view kKeepExtension = "*";

// Extension of one target: the source's own extension when `extensionText` is exactly "*",
// otherwise `extensionText` as typed.
std::string targetExtension(std::string_view sourceName, std::string_view extensionText);

// prefix + number text + "." + extension, without the dot for an empty extension.
std::string targetName(std::string_view prefix, std::string_view numberText,
                       std::string_view extension);

// Converts to the nearest 16-bit signed integer, a half going to the even neighbour;
// values outside the range saturate (NaN gives 0), so nothing ever wraps.
std::int16_t roundToInt16(double value);

// The preview column of `rows` rows: numberToText of start, start + R, start + 2R, ... with
// R the increment rounded by roundToInt16.
std::vector<std::string> previewNumbers(std::string_view startText, std::string_view incrementText,
                                        std::size_t rows);

// The values behind them, for a column that writes out only the rows it shows.
std::vector<double> previewValues(std::string_view startText, std::string_view incrementText,
                                  std::size_t rows);

// The number the last of `rows` rows gets: start + (rows - 1) * increment, rounded by
// roundToInt16. For zero rows that is start minus increment.
std::int16_t lastTargetNumber(std::string_view startText, std::string_view incrementText,
                              std::size_t rows);

// True when the numbers would run below zero (the last number is negative).
bool incrementIsInvalid(std::int16_t lastNumber);

// True when a number a run over `rows` rows gives its targets is below zero. The numbers are
// taken as the run takes them (the exact start, the exact increment added row after row),
// not rounded as the preview column shows them: the target names drop the sign, so a
// negative number would silently repeat a name given before. The numbers run one way, so
// the first or the last is the smallest. No rows, no numbers.
bool runNumbersGoBelowZero(std::string_view startText, std::string_view incrementText,
                           std::size_t rows);

// Title and text of the increment warning, exactly as shown (lines joined by "\r").
std::string incrementErrorTitle();
std::string incrementErrorText();

// The number state of a rename run.
struct RunState
{
    std::string numberText;
    double numberValue = 0;
    double incrementStep = 0;

    static RunState start(std::string_view startText, std::string_view incrementText);

    // After each row: numberValue += incrementStep, numberText = padNumber(...).
    void advance();
};

} // namespace quillet
