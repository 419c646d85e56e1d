#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Numbers in texts (profile values, feed rates, job fields, NC values) are read
// as the leading decimal number of the text, independent of the locale:
// leading blanks and tabs are skipped, an optional sign, then digits. Text that
// does not begin with a number gives 0.

// Integer: digits up to the first other character. Values beyond the 32-bit
// range are clamped to it.
std::int32_t LeadingInt(std::string_view text);

// Decimal fraction with an optional exponent ("1.25", "-.5", "3e2"). No "inf",
// "nan" or hexadecimal forms: those give 0. Values beyond the double range
// are clamped to the largest finite double.
double LeadingDouble(std::string_view text);

// The length of the leading number that LeadingDouble would read, counting
// the skipped blanks and the sign; 0 when the text does not begin with one.
std::size_t LeadingDoubleLength(std::string_view text);

} // namespace platform
