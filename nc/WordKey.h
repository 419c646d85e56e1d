#pragma once

#include <cstdint>

namespace nc {

// The key that the interpreter and the rewrites switch on: 0 for an empty
// string, the character code for one character, (first << 8) | second for a
// longer string; characters count as unsigned bytes, the rest is ignored.
constexpr std::uint16_t WordKey(const char* text) {
    if (text[0] == '\0')
        return 0;
    auto first = static_cast<std::uint8_t>(text[0]);
    if (text[1] == '\0')
        return first;
    return static_cast<std::uint16_t>((first << 8) | static_cast<std::uint8_t>(text[1]));
}

// Keys in use (Do not alter values: they are the letter and digit codes).
inline constexpr std::uint16_t kKeyF = 0x46; // feed word
inline constexpr std::uint16_t kKeyG = 0x47; // G word
inline constexpr std::uint16_t kKeyI = 0x49; // arc centre offsets
inline constexpr std::uint16_t kKeyJ = 0x4A;
inline constexpr std::uint16_t kKeyM = 0x4D; // M word
inline constexpr std::uint16_t kKeyR = 0x52; // arc radius
inline constexpr std::uint16_t kKeyX = 0x58; // axis words
inline constexpr std::uint16_t kKeyY = 0x59;
inline constexpr std::uint16_t kKeyZ = 0x5A;
inline constexpr std::uint16_t kKeyVS = 0x5653; // speed command
inline constexpr std::uint16_t kKeyZZ = 0x5A5A; // !ZZ, the machine's absolute move

} // namespace nc
