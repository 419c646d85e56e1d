// The scanner: cuts the text at Position into one block of words.
#include "nc/NcAnalyzer.h"
#include "nc/NcCharClass.h"

namespace nc {

namespace {

constexpr int kMaxLetters = NcWord::kLettersSize - 1;
constexpr int kMaxValue = NcWord::kValueSize - 1;

inline std::uint8_t ClassOf(char c) { return kNcCharClasses[static_cast<std::uint8_t>(c)]; }

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

} // namespace

void NcAnalyzer::ReadBlock(NcBlock& block) {
    const char* const text = text_.get();
    const std::int32_t length = textLength_;
    std::int32_t pos = position_;

    // Leading skip.
    while (pos < length && (ClassOf(text[pos]) & kClassSkip))
        ++pos;
    block.Overflow = kOverflowNone;
    block.FirstLetter = '\0';
    block.Start = pos;
    if (pos == length) {
        position_ = pos;
        block.WordCount = 0;
        block.End = pos;
        block.Terminator = '\0';
        return;
    }

    // Words beyond the record are read into this slot, so that the block
    // ends exactly where it would with room for every word.
    NcWord spare;
    // Kept in locals while characters are stored: a char store may alias any
    // field of the block, which would force every field back to memory.
    std::uint8_t overflow = kOverflowNone;
    char firstLetter = '\0';
    int w = 0;
    NcWord* slot = &block.Words[0];
    slot->Letters[0] = '\0';
    slot->Value[0] = '\0';
    auto openSlot = [&] {
        ++w;
        slot = w < NcBlock::kMaxWords ? &block.Words[w] : &spare;
        slot->Letters[0] = '\0';
        slot->Value[0] = '\0';
    };
    auto noteSpare = [&] {
        if (w >= NcBlock::kMaxWords)
            overflow |= kOverflowWords;
    };

    char ch = text[pos++];
    std::int32_t end = length;
    char terminator = '\0';
    for (;;) {
        const std::uint8_t cls = ClassOf(ch);
        if (cls & kClassValue) {
            noteSpare();
            int n = 0;
            bool more;
            for (;;) {
                if (n < kMaxValue)
                    slot->Value[n++] = ch;
                else
                    overflow |= kOverflowValue;
                more = pos < length;
                if (!more)
                    break;
                ch = text[pos++];
                if (!(ClassOf(ch) & kClassValue))
                    break;
            }
            slot->Value[n] = '\0';
            if (!more)
                break;
            continue;
        }
        if (cls & kClassSeparator) {
            openSlot();
            bool more;
            do {
                more = pos < length;
                if (!more)
                    break;
                ch = text[pos++];
            } while (ClassOf(ch) & kClassSeparator);
            if (!more)
                break;
            continue;
        }
        if (cls & kClassTerminator) {
            end = pos - 1;
            terminator = ch;
            break;
        }
        if (pos == length)
            break; // the last character of the text: not stored
        if (cls & kClassLetter) {
            if (slot->Letters[0] != '\0' || slot->Value[0] != '\0')
                openSlot();
            noteSpare();
            if (w == 0 && firstLetter == '\0')
                firstLetter = ch;
            int n = 0;
            bool more;
            for (;;) {
                if (n < kMaxLetters)
                    slot->Letters[n++] = UpperAscii(ch);
                else
                    overflow |= kOverflowLetters;
                more = pos < length;
                if (!more)
                    break;
                ch = text[pos++];
                if (!(ClassOf(ch) & kClassLetter))
                    break;
            }
            slot->Letters[n] = '\0';
            slot->Value[0] = '\0';
            if (!more)
                break;
            continue;
        }
        if (cls & kClassQuote) {
            int n = 0;
            bool closed = false;
            while (pos < length) {
                ch = text[pos++];
                if (ch == '"') {
                    closed = true;
                    break;
                }
                noteSpare();
                if (ch == '\0')
                    overflow |= kOverflowNulInQuote;
                if (n < kMaxValue)
                    slot->Value[n++] = ch;
                else
                    overflow |= kOverflowValue;
            }
            slot->Value[n] = '\0';
            slot->Letters[0] = '\0';
            if (!closed || pos == length)
                break;
            ch = text[pos++];
            continue;
        }
        // A character of no class: dropped. The at-end test above leaves one.
        ch = text[pos++];
    }

    block.End = end;
    block.Terminator = terminator;
    block.Overflow = overflow;
    block.FirstLetter = firstLetter;
    int count = w + ((slot->Letters[0] != '\0' || slot->Value[0] != '\0') ? 1 : 0);
    block.WordCount = static_cast<std::uint8_t>(count < NcBlock::kMaxWords ? count : NcBlock::kMaxWords);

    // Trailing skip: Position rests on the next block or at the end.
    while (pos < length && (ClassOf(text[pos]) & kClassSkip))
        ++pos;
    position_ = pos;
}

} // namespace nc
