#include "nc/NcNumberText.h"

#include <charconv>

namespace nc {

int FormatG(double v, char* out) {
    // to_chars with the general format and a precision is defined as printf's
    // "%.6g" in the "C" locale, and libstdc++ computes it exactly.
    auto result = std::to_chars(out, out + kNumberTextSize - 1, v, std::chars_format::general, 6);
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - out);
}

int FormatD(std::int32_t v, char* out) {
    auto result = std::to_chars(out, out + kNumberTextSize - 1, v);
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - out);
}

} // namespace nc
