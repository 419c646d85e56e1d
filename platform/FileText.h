#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text from a file of an older installation (profile values, preset names) as
// UTF-8 for the window: the bytes as they are when they are valid UTF-8,
// else read as Windows-1252, the 8-bit code page such files were written in.
// Only for showing and comparing with window texts: lookups and writes keep
// the bytes as they are.
std::string DecodeFileText(std::string_view bytes);

// True when bytes are valid UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

} // namespace platform
