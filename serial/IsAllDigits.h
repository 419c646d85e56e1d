#pragma once

#include <string_view>

namespace serial {

// False for an empty text; else whether every character is a decimal digit
// 0 to 9 (nothing else counts, not even a sign or a blank).
bool IsAllDigits(std::string_view text);

} // namespace serial
