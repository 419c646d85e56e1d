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

// Whether the interpreter reads the value of a word with these (upper-case)
// letters as a number: G, M, X, Y, Z, I, J and R alone.
constexpr bool InterpreterReadsValue(const char* letters) {
    constexpr std::uint32_t kRead = 1u << ('G' - 'A') | 1u << ('M' - 'A') | 1u << ('X' - 'A') |
                                    1u << ('Y' - 'A') | 1u << ('Z' - 'A') | 1u << ('I' - 'A') |
                                    1u << ('J' - 'A') | 1u << ('R' - 'A');
    const auto bit = static_cast<unsigned>(letters[0] - 'A');
    return bit < 26 && ((kRead >> bit) & 1) && letters[1] == '\0';
}

} // namespace nc
