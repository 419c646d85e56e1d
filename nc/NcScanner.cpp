// The scanner: cuts the text at Position into one block of words.
#include "nc/NcAnalyzer.h"
#include "nc/NcCharClass.h"

#include <cstring>

namespace nc {

namespace {

constexpr int kMaxLetters = NcWord::kLettersSize - 1;
constexpr int kMaxValue = NcWord::kValueSize - 1;

inline std::uint8_t ClassOf(char c) { return kNcCharClasses[static_cast<std::uint8_t>(c)]; }

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Copies n bytes (1 to 32) and writes no other byte of to: two moves of a
// fixed size that overlap, in place of a call for every value.
inline void CopyShort(char* to, const char* from, std::int32_t n) {
    if (n >= 8) {
        if (n >= 16) {
            std::memcpy(to, from, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        }
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// A comment runs from its "(" (at pos) to the next ")" or to the end of its
// line; returns the index after it (on the line break, if the line ends it).
[[gnu::cold]] std::int32_t SkipComment(const char* text, std::int32_t pos, std::int32_t length) {
    for (++pos; pos < length; ++pos) {
        char c = text[pos];
        if (c == ')')
            return pos + 1;
        if (c == '\r' || c == '\n')
            break;
    }
    return pos;
}

// True when the ";" at pos is followed on its line by a blank and then a
// word: a comment as other controllers read it, a command for this machine.
[[gnu::cold]] bool TextFollowsSemicolon(const char* text, std::int32_t pos, std::int32_t length) {
    std::int32_t i = pos + 1;
    if (i >= length || (text[i] != ' ' && text[i] != '\t'))
        return false;
    while (i < length && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i < length && (ClassOf(text[i]) & (kClassLetter | kClassValue | kClassQuote));
}

// True when the block that starts at pos has a ";" before it on its line,
// with a blank between them and perhaps ( ) comments, which are dropped:
// text after such a ";" (see TextFollowsSemicolon). Most blocks follow a
// line break, which one look at the character before them settles.
[[gnu::cold]] bool SemicolonTextBefore(const char* text, std::int32_t pos) {
    std::int32_t i = pos;
    bool blank = false;
    for (;;) {
        while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) {
            --i;
            blank = true;
        }
        if (i == 0 || text[i - 1] != ')')
            break;
        std::int32_t open = i - 1;
        while (open > 0 && text[open - 1] != '(' && text[open - 1] != '\n' &&
               text[open - 1] != '\r')
            --open;
        if (open == 0 || text[open - 1] != '(')
            break;
        i = open - 1;
    }
    return blank && i > 0 && text[i - 1] == ';';
}

// The skip between blocks: skip characters and comments.
inline std::int32_t SkipBetweenBlocks(const char* text, std::int32_t pos, std::int32_t length) {
    const char* const end = text + length;
    for (;;) {
        const char* p = text + pos;
        while (p != end && (ClassOf(*p) & kClassSkip))
            ++p;
        pos = static_cast<std::int32_t>(p - text);
        if (p == end || *p != '(')
            return pos;
        pos = SkipComment(text, pos, length);
    }
}

} // namespace

void NcAnalyzer::ReadBlock(NcBlock& block) {
    const char* const text = text_.get();
    const std::int32_t length = textLength_;
    std::int32_t pos = position_;

    // Leading skip. A ";" with text after it on its line marks that text's block.
    pos = SkipBetweenBlocks(text, pos, length);
    std::uint8_t overflow = pos > 0 && pos < length &&
                                    (ClassOf(text[pos - 1]) & kClassAfterSemicolon) &&
                                    SemicolonTextBefore(text, pos)
                                ? kOverflowSemicolonText
                                : kOverflowNone;
    block.Overflow = overflow;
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
            // The run ends at the first other character, at the latest at
            // the NUL that follows every text; what fits is copied at once.
            const char* const from = text + pos - 1;
            const char* past = from + 1;
            while (ClassOf(*past) & kClassValue)
                ++past;
            std::int32_t n = static_cast<std::int32_t>(past - from);
            pos += n - 1;
            if (n > kMaxValue) {
                overflow |= kOverflowValue;
                n = kMaxValue;
            }
            CopyShort(slot->Value, from, n);
            slot->Value[n] = '\0';
            if (pos == length)
                break;
            ch = text[pos++];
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
            if (ch == ';' && pos < length && (text[pos] == ' ' || text[pos] == '\t') &&
                TextFollowsSemicolon(text, end, length))
                overflow |= kOverflowSemicolonText;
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
        if ((cls & kClassSpecial) && firstLetter != '!' && firstLetter != '^') {
            // In G-code text (a machine command keeps these as written):
            // a comment is dropped up to its ")" or its line's end; block
            // delete and expressions are marked, for their owner to refuse.
            if (ch == '(') {
                pos = SkipComment(text, pos - 1, length);
                if (pos == length)
                    break;
                ch = text[pos++];
                continue;
            }
            overflow |=
                (ch == '/' && pos - 1 == block.Start) ? kOverflowBlockDelete : kOverflowExpression;
        }
        // A character of no class: dropped. The at-end test above leaves one.
        ch = text[pos++];
    }

    block.End = end;
    block.Terminator = terminator;
    block.Overflow = overflow;
    block.FirstLetter = firstLetter;
    int count = w + ((slot->Letters[0] != '\0' || slot->Value[0] != '\0') ? 1 : 0);
    block.WordCount =
        static_cast<std::uint8_t>(count < NcBlock::kMaxWords ? count : NcBlock::kMaxWords);

    // Trailing skip: Position rests on the next block or at the end.
    position_ = SkipBetweenBlocks(text, pos, length);
}

} // namespace nc
