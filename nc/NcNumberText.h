#pragma once

#include <cstdint>

namespace nc {

// Number texts written into NC words and commands, independent of the locale.
// Enough room for any "%g" or "%d" text.
inline constexpr int kNumberTextSize = 32;

// Writes v as printf's "%g" prints it (six significant digits, trailing zeros
// and point dropped, exponent form below 1e-4 or from 1e6 on); returns the
// length, the text is NUL-terminated. The same text as platform::FormatG,
// written into a buffer without a string for each of a job's many numbers.
int WriteG(double v, char* out);

// "%d".
int WriteD(std::int32_t v, char* out);

} // namespace nc
