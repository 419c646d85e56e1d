#include "platform/FormatG.h"

#include <charconv>

namespace platform {

std::string FormatG(double value) {
    // to_chars with the general format and a precision is defined to give
    // exactly what printf("%.6g") gives in the "C" locale.
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

} // namespace platform
