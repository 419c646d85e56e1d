#pragma once

#include "nc/NcWord.h"

#include <cstdint>

namespace nc {

// What a block held that its record has no room for, or that this machine
// cannot be given. The scanner never writes past a record; it keeps what
// fits and says here what it could not keep, so that nothing is cut silently
// on its way to the machine.
enum NcBlockOverflow : std::uint16_t {
    kOverflowNone = 0,
    kOverflowWords = 1,      // more than kMaxWords words
    kOverflowLetters = 2,    // a letter run of more than 3 letters
    kOverflowValue = 4,      // a value run or quoted string of more than 27 characters
    kOverflowNulInQuote = 8, // a NUL byte inside a quoted string (it would end the value)
    // What G-code text may hold that this machine cannot be given (never set
    // in a machine command, which goes as written):
    kOverflowBlockDelete = 16, // the block starts with "/"
    kOverflowExpression = 32,  // "#", "[", "]", "=" or a "/" inside the block
    // A ";" straight after a word (a block end here) followed on its line by
    // a blank and a word: the text after it could be a note or a command.
    kOverflowSemicolonText = 64,
    kOverflowNestedComment = 128, // a "(" inside a ( ) comment
    kOverflowQuote = 256,         // a quoted string in G-code
    // A character of no class (other than the control characters, TAB among
    // them): FaultAt is its index.
    kOverflowCharacter = 512,
    kOverflowBareValue = 1024, // a value with no letter before it (M3 5, X10 TAB 20)
    kOverflowNoValue = 2048,   // letters without a value (G1 X Y2 would reach the machine as XY2)
    kOverflowNumber = 4096,    // a value that is no number (1.2.3, -.-2, 1e3): FaultAt is its index
    kOverflowAfterPercent = 8192 // text after "%" on its line
};

// What refuses a block whatever it is (a machine command, or one without
// words). The other bits say that a block rebuilt from its words would not
// fit its record; a machine command goes as written and needs no record.
inline constexpr std::uint16_t kOverflowRefusedAlways = static_cast<std::uint16_t>(
    ~(kOverflowWords | kOverflowLetters | kOverflowValue | kOverflowNulInQuote));

// One block of NC text, filled by NcAnalyzer::ReadBlock. One record is reused
// for every block of a walk: starting a block or a word clears only the first
// byte of Letters and Value of the slot concerned.
struct NcBlock {
    static constexpr int kMaxWords = 12;

    NcWord Words[kMaxWords];
    std::uint8_t WordCount; // 0: no block found, the end of every walk

    // Where the block lies in the scanned text: Start is its first character
    // (after the leading skip), End the index of its terminator, or the text
    // length when the text ended it. Terminator is ';', '\r', '\n' or 0 (end
    // of text). The rewrites copy machine commands from this range unchanged.
    std::int32_t Start;
    std::int32_t End;
    char Terminator;
    std::uint16_t Overflow; // NcBlockOverflow bits
    // The first fault that concerns one character of the block
    // (kOverflowCharacter, kOverflowBareValue, kOverflowNumber or
    // kOverflowQuote; kOverflowNone when there is none), and the index in
    // the text of that character.
    std::uint16_t FaultKind;
    std::int32_t FaultAt;
    // The first character of the first letter run stored in slot 0, or NUL. It
    // stays when a quoted string later replaces those letters, so that a
    // machine command such as !TX"A;B"; is still known as one.
    char FirstLetter;
};

} // namespace nc
