#pragma once

#include <array>
#include <cstdint>

namespace nc {

// Character classes of the scanner: plain ASCII, independent of any locale.
// A character may be in several classes (a comma skips, separates words and
// is no terminator; a semicolon skips and terminates).
enum NcCharClassBit : std::uint8_t {
    kClassSkip = 1,            // control characters, space, comma, semicolon
    kClassValue = 2,           // 0-9 + - .
    kClassSeparator = 4,       // comma, space
    kClassTerminator = 8,      // semicolon, CR, LF
    kClassLetter = 16,         // A-Z a-z ! ^
    kClassQuote = 32,          // "
    kClassSpecial = 64,        // ( / # [ ] =: comments, block delete and expressions
    kClassAfterSemicolon = 128 // space, TAB, ): what may stand between a ";" and a word
};

constexpr std::array<std::uint8_t, 256> MakeNcCharClasses() {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] |= kClassSkip;
    table[0x7F] |= kClassSkip;
    table[' '] |= kClassSkip | kClassSeparator;
    table[','] |= kClassSkip | kClassSeparator;
    table[';'] |= kClassSkip | kClassTerminator;
    table['\r'] |= kClassTerminator;
    table['\n'] |= kClassTerminator;
    for (int c = '0'; c <= '9'; ++c)
        table[c] |= kClassValue;
    table['+'] |= kClassValue;
    table['-'] |= kClassValue;
    table['.'] |= kClassValue;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] |= kClassLetter;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] |= kClassLetter;
    table['!'] |= kClassLetter;
    table['^'] |= kClassLetter;
    table['"'] |= kClassQuote;
    for (char c : {'(', '/', '#', '[', ']', '='})
        table[static_cast<unsigned char>(c)] |= kClassSpecial;
    for (char c : {' ', '\t', ')'})
        table[static_cast<unsigned char>(c)] |= kClassAfterSemicolon;
    return table;
}

inline constexpr std::array<std::uint8_t, 256> kNcCharClasses = MakeNcCharClasses();

inline bool IsNcClass(char c, std::uint8_t classes) {
    return (kNcCharClasses[static_cast<std::uint8_t>(c)] & classes) != 0;
}

} // namespace nc
