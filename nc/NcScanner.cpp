// The scanner: cuts the text at Position into one block of words.
#include "nc/NcAnalyzer.h"
#include "nc/NcCharClass.h"
#include "nc/WordKey.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The index of the line break that ends the line of pos, or length.
std::int32_t LineEnd(const char* text, std::int32_t pos, std::int32_t length) {
    while (pos < length && text[pos] != '\r' && text[pos] != '\n')
        ++pos;
    return pos;
}

// A ";" that begins a line (after blanks) or follows a blank starts a
// comment to the end of its line, as other controllers read it; one written
// straight after a word ends a block, as this machine reads it.
inline bool SemicolonStartsComment(const char* text, std::int32_t pos) {
    if (pos == 0)
        return true;
    const char before = text[pos - 1];
    return IsBlank(before) || before == '\n' || before == '\r';
}

// A comment runs from its "(" (at pos) to the next ")" or to the end of its
// line; returns the index after it (on the line break, if the line ends it).
// Comments do not nest: a "(" inside one sets nested, and the rest of the
// line goes with it, since where the comment was meant to end is unknown.
[[gnu::cold]] std::int32_t SkipComment(const char* text, std::int32_t pos, std::int32_t length,
                                       bool& nested) {
    for (++pos; pos < length; ++pos) {
        char c = text[pos];
        if (c == ')')
            return pos + 1;
        if (c == '(') {
            nested = true;
            return LineEnd(text, pos, length);
        }
        if (c == '\r' || c == '\n')
            break;
    }
    return pos;
}

// True when the ";" at pos is followed on its line by a blank and then a
// word: a comment as other controllers read it, a command for this machine.
[[gnu::cold]] bool TextFollowsSemicolon(const char* text, std::int32_t pos, std::int32_t length) {
    std::int32_t i = pos + 1;
    if (i >= length || !IsBlank(text[i]))
        return false;
    while (i < length && IsBlank(text[i]))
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
        while (i > 0 && IsBlank(text[i - 1])) {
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

// True when the "%" line that starts at pos holds more than "%", blanks and
// comments: a "%" line marks where a program starts or ends and nothing else.
[[gnu::cold]] bool TextAfterPercent(const char* text, std::int32_t pos, std::int32_t length) {
    while (pos < length && text[pos] == '%')
        ++pos;
    for (; pos < length; ++pos) {
        const char c = text[pos];
        if (c == '\r' || c == '\n')
            return false;
        if (c == '(') {
            bool nested = false;
            pos = SkipComment(text, pos, length, nested) - 1;
            if (nested)
                return true; // the block read from here refuses the comment
            continue;
        }
        if (c == ';') {
            if (SemicolonStartsComment(text, pos))
                return false;
            continue; // straight after "%": text behind it is text on this line
        }
        if (!(ClassOf(c) & kClassSkip) || c == ',')
            return true;
    }
    return false;
}

// The skip between blocks: skip characters, comments in ( ) and comments
// after ";". A comment that holds another "(" is left for the block read
// from it, which refuses it.
inline std::int32_t SkipBetweenBlocks(const char* text, std::int32_t pos, std::int32_t length) {
    const char* const end = text + length;
    for (;;) {
        const char* p = text + pos;
        while (p != end && (ClassOf(*p) & kClassSkip) && *p != ';')
            ++p;
        pos = static_cast<std::int32_t>(p - text);
        if (p == end)
            return pos;
        if (*p == ';') {
            pos = SemicolonStartsComment(text, pos) ? LineEnd(text, pos, length) : pos + 1;
            continue;
        }
        if (*p != '(')
            return pos;
        bool nested = false;
        const std::int32_t after = SkipComment(text, pos, length, nested);
        if (nested)
            return pos;
        pos = after;
    }
}

// What each character adds to a value run, so that the run's loop also tells
// whether it is a number: digits 0, a point 1, a sign 16; kNotInRun for a
// character that ends the run.
constexpr std::uint8_t kPointWeight = 1;
constexpr std::uint8_t kSignWeight = 16;
constexpr std::uint8_t kNotInRun = 128;
constexpr std::array<std::uint8_t, 256> MakeRunWeights() {
    std::array<std::uint8_t, 256> table{};
    for (auto& weight : table)
        weight = kNotInRun;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = 0;
    table['.'] = kPointWeight;
    table['+'] = kSignWeight;
    table['-'] = kSignWeight;
    return table;
}
inline constexpr std::array<std::uint8_t, 256> kRunWeights = MakeRunWeights();

// No exponent follows a value run at past (1e3 would reach the machine as 1
// and the word E3). The text always has a byte (its NUL) after past.
inline bool NoExponentAt(const char* past) {
    return (*past | 0x20) != 'e' || !(ClassOf(past[1]) & kClassValue);
}

// Whether the value run of n characters at from (n from 1) is a number as
// the machine reads it: at most a sign at its start, at most one point, a
// digit, and no exponent behind it.
[[gnu::cold]] bool IsNumberByCharacters(const char* from, std::int32_t n) {
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i)
        sum += kRunWeights[static_cast<std::uint8_t>(from[i])];
    const std::uint32_t points = sum & (kSignWeight - 1);
    const std::uint32_t signs = sum / kSignWeight;
    const std::uint32_t leadingSign = (*from == '+' || *from == '-') ? 1 : 0;
    return points <= 1 && signs <= leadingSign && static_cast<std::uint32_t>(n) > points + signs &&
           NoExponentAt(from + n);
}

// The same, for a run that has 16 bytes of the buffer from its start (which
// ends at bufferEnd): one 16-byte look settles every run shorter than that,
// which is nearly every value a CAM program writes. The run's length comes
// from the scanner's own loop, so that reading on never waits for this.
inline bool IsNumber(const char* from, std::int32_t n, const char* bufferEnd) {
#if defined(__SSE2__)
    if (n < 16 && bufferEnd - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
        const __m128i point = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
        const __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')));
        const std::uint32_t run = (1u << n) - 1;
        const std::uint32_t points = static_cast<std::uint32_t>(_mm_movemask_epi8(point)) & run;
        const std::uint32_t signs = static_cast<std::uint32_t>(_mm_movemask_epi8(sign)) & run;
        const std::uint32_t digits = static_cast<std::uint32_t>(_mm_movemask_epi8(digit)) & run;
        return (points & (points - 1)) == 0 && (signs & ~1u) == 0 && digits != 0 &&
               NoExponentAt(from + n);
    }
#else
    (void)bufferEnd;
#endif
    return IsNumberByCharacters(from, n);
}

// The block read so far while ReadBlock reads its words. Kept in a local
// record, which the steps below reach only inline, so that its fields stay in
// registers while characters are stored: a char store may alias any field of
// the block, which would force every field back to memory.
struct WordScan {
    NcWord* Slot = nullptr;  // the word being read
    NcWord* Spare = nullptr; // words beyond the record are read into it
    int Count = 0;           // words before Slot
    std::uint16_t Overflow = kOverflowNone;
    std::uint16_t FaultKind = kOverflowNone;
    std::int32_t FaultAt = 0;
    char FirstLetter = '\0';
    // A machine command (first letters "!" or "^") goes to the machine as
    // written; G-code is read word by word as the machine will read the
    // rebuilt block.
    bool Machine = false;
    // The slot holds letters and no value yet: a value belongs to them.
    bool LettersWait = false;

    // Words beyond the record go to the spare slot, so that the block ends
    // exactly where it would with room for every word.
    void OpenSlot(NcBlock& block) {
        LettersWait = false;
        ++Count;
        Slot = Count < NcBlock::kMaxWords ? &block.Words[Count] : Spare;
        Slot->Letters[0] = '\0';
        Slot->Value[0] = '\0';
    }
    void NoteSpare() {
        if (Count >= NcBlock::kMaxWords)
            Overflow |= kOverflowWords;
    }
    // The first fault that concerns one character of the block.
    void FaultHere(std::uint16_t kind, std::int32_t at) {
        if (FaultKind == kOverflowNone) {
            FaultKind = kind;
            FaultAt = at;
        }
        Overflow |= kind;
    }
};

// The steps of ReadBlock's word loop. Each reads from the character ch,
// which it was handed from pos - 1, and leaves the next one in ch (pos on
// after it); false when the text ends with what it read.

// The end of the value run that starts at from: it ends at the first other
// character, at the latest at the NUL that follows every text. This loop
// stays apart from the number check, so that reading on never waits for it.
[[gnu::always_inline]] inline const char* ValueRunEnd(const char* from) {
    const char* past = from + 1;
    while (ClassOf(*past) & kClassValue)
        ++past;
    return past;
}

// A value of G-code belongs to the letters before it (M3 5 and X10 TAB 20
// have a value with none), and must be a number. The interpreter tells
// itself when a value it reads is none (ExecuteBlock, CheckCodes); the
// scanner checks the others.
[[gnu::always_inline]] inline void CheckValue(WordScan& scan, const char* from, const char* past,
                                              std::int32_t n, const char* bufferEnd,
                                              std::int32_t at) {
    if (!scan.LettersWait)
        scan.FaultHere(kOverflowBareValue, at);
    else if (!NoExponentAt(past) ||
             (!InterpreterReadsValue(scan.Slot->Letters) && !IsNumber(from, n, bufferEnd)))
        scan.FaultHere(kOverflowNumber, at);
}

// A value run: what fits is copied at once.
[[gnu::always_inline]] inline bool ReadValue(WordScan& scan, const char* text, std::int32_t length,
                                             std::int32_t& pos, char& ch) {
    scan.NoteSpare();
    const char* const from = text + pos - 1;
    const char* const past = ValueRunEnd(from);
    std::int32_t n = static_cast<std::int32_t>(past - from);
    if (!scan.Machine)
        CheckValue(scan, from, past, n, text + length + 1, pos - 1);
    scan.LettersWait = false;
    pos += n - 1;
    if (n > kMaxValue) {
        scan.Overflow |= kOverflowValue;
        n = kMaxValue;
    }
    CopyShort(scan.Slot->Value, from, n);
    scan.Slot->Value[n] = '\0';
    if (pos == length)
        return false;
    ch = text[pos++];
    return true;
}

// Separators between words. In G-code, blanks between a letter and its
// value leave them one word: X 10 is X10, as the rebuilt block gives it to
// the machine.
[[gnu::always_inline]] inline bool SkipSeparators(WordScan& scan, NcBlock& block, const char* text,
                                                  std::int32_t length, std::int32_t& pos,
                                                  char& ch) {
    if (!scan.LettersWait || scan.Machine)
        scan.OpenSlot(block);
    do {
        if (pos >= length)
            return false;
        ch = text[pos++];
    } while (ClassOf(ch) & kClassSeparator);
    return true;
}

// The terminator ch that ends the block: end and terminator are where the
// block ends and what ends it, pos where the scan goes on.
[[gnu::always_inline]] inline void EndAtTerminator(WordScan& scan, const char* text,
                                                   std::int32_t length, std::int32_t& pos, char ch,
                                                   std::int32_t& end, char& terminator) {
    end = pos - 1;
    terminator = ch;
    if (ch != ';')
        return;
    // In G-code, a ";" after a blank starts a comment to the end of the
    // line; the line break ends the block. (A block never starts with ";",
    // so the character before it is the block's.)
    if (IsBlank(text[pos - 2]) && !scan.Machine) {
        pos = LineEnd(text, pos, length);
        terminator = pos < length ? text[pos] : '\0';
    } else if (pos < length && IsBlank(text[pos]) && TextFollowsSemicolon(text, end, length)) {
        scan.Overflow |= kOverflowSemicolonText;
    }
}

// The letters of a word, upper case; a word before them is complete.
[[gnu::always_inline]] inline bool ReadLetters(WordScan& scan, NcBlock& block, const char* text,
                                               std::int32_t length, std::int32_t& pos, char& ch) {
    if (scan.Slot->Letters[0] != '\0' || scan.Slot->Value[0] != '\0') {
        if (scan.LettersWait && !scan.Machine)
            scan.Overflow |= kOverflowNoValue;
        scan.OpenSlot(block);
    }
    scan.NoteSpare();
    if (scan.Count == 0 && scan.FirstLetter == '\0') {
        scan.FirstLetter = ch;
        scan.Machine = ch == '!' || ch == '^';
    }
    scan.LettersWait = true;
    int n = 0;
    bool more;
    for (;;) {
        if (n < kMaxLetters)
            scan.Slot->Letters[n++] = UpperAscii(ch);
        else
            scan.Overflow |= kOverflowLetters;
        more = pos < length;
        if (!more)
            break;
        ch = text[pos++];
        if (!(ClassOf(ch) & kClassLetter))
            break;
    }
    scan.Slot->Letters[n] = '\0';
    scan.Slot->Value[0] = '\0';
    return more;
}

// A quoted string, the value of a word without letters. Quoted strings
// belong to machine commands; in G-code the rebuilt block would give their
// contents to the machine as words.
[[gnu::always_inline]] inline bool ReadQuoted(WordScan& scan, const char* text, std::int32_t length,
                                              std::int32_t& pos, char& ch) {
    if (!scan.Machine)
        scan.FaultHere(kOverflowQuote, pos - 1);
    scan.LettersWait = false;
    int n = 0;
    bool closed = false;
    while (pos < length) {
        ch = text[pos++];
        if (ch == '"') {
            closed = true;
            break;
        }
        scan.NoteSpare();
        if (ch == '\0')
            scan.Overflow |= kOverflowNulInQuote;
        if (n < kMaxValue)
            scan.Slot->Value[n++] = ch;
        else
            scan.Overflow |= kOverflowValue;
    }
    scan.Slot->Value[n] = '\0';
    scan.Slot->Letters[0] = '\0';
    if (!closed || pos == length)
        return false;
    ch = text[pos++];
    return true;
}

// Any other character, of class cls, not the text's last: in G-code, a
// comment is dropped up to its ")" or its line's end, block delete and
// expressions are marked for their owner to refuse, and a character of no
// class is a fault. A machine command keeps these as written. Control
// characters, TAB among them, are dropped.
[[gnu::always_inline]] inline bool ReadOther(WordScan& scan, std::int32_t blockStart,
                                             const char* text, std::int32_t length,
                                             std::int32_t& pos, char& ch, std::uint8_t cls) {
    if (!scan.Machine) {
        if (cls & kClassSpecial) {
            if (ch == '(') {
                bool nested = false;
                pos = SkipComment(text, pos - 1, length, nested);
                if (nested)
                    scan.Overflow |= kOverflowNestedComment;
                if (pos == length)
                    return false;
                ch = text[pos++];
                return true;
            }
            scan.Overflow |=
                (ch == '/' && pos - 1 == blockStart) ? kOverflowBlockDelete : kOverflowExpression;
        } else if (!(cls & kClassSkip)) {
            // The machine would get the block without it, which can glue
            // words together (M3 $0 as M30).
            scan.FaultHere(kOverflowCharacter, pos - 1);
        }
    }
    ch = text[pos++]; // not the last character: ReadBlock tests that first
    return true;
}

} // namespace

[[gnu::always_inline]] inline bool NcAnalyzer::StartBlock(NcBlock& block, std::int32_t& pos,
                                                          std::uint16_t& overflow) {
    const char* const text = text_.get();
    const std::int32_t length = textLength_;
    // Leading skip. A ";" with text after it on its line marks that text's block.
    pos = SkipBetweenBlocks(text, position_, length);
    overflow = pos > 0 && pos < length && (ClassOf(text[pos - 1]) & kClassAfterSemicolon) &&
                       SemicolonTextBefore(text, pos)
                   ? kOverflowSemicolonText
                   : kOverflowNone;
    block.FirstLetter = '\0';
    block.Start = pos;
    block.FaultAt = pos;
    block.FaultKind = kOverflowNone;
    // A "%" line: the program's start or end, a block without words, with
    // nothing but blanks and comments after it on its line.
    if (pos < length && text[pos] == '%') [[unlikely]] {
        if (!TextAfterPercent(text, pos, length)) {
            pos = LineEnd(text, pos, length);
            return false;
        }
        overflow |= kOverflowAfterPercent;
        while (pos < length && text[pos] == '%')
            ++pos;
    }
    return pos != length;
}

void NcAnalyzer::ReadBlock(NcBlock& block) {
    const char* const text = text_.get();
    const std::int32_t length = textLength_;
    std::int32_t pos;
    std::uint16_t overflow;
    if (!StartBlock(block, pos, overflow)) {
        block.Overflow = overflow;
        block.WordCount = 0;
        block.End = pos;
        block.Terminator = pos < length ? text[pos] : '\0';
        position_ = SkipBetweenBlocks(text, pos, length);
        return;
    }

    NcWord spare;
    WordScan scan;
    scan.Slot = &block.Words[0];
    scan.Spare = &spare;
    scan.Overflow = overflow;
    scan.FaultAt = pos;
    scan.Slot->Letters[0] = '\0';
    scan.Slot->Value[0] = '\0';
    char ch = text[pos++];
    std::int32_t end = length;
    char terminator = '\0';
    for (;;) {
        const std::uint8_t cls = ClassOf(ch);
        bool more;
        if (cls & kClassValue) {
            more = ReadValue(scan, text, length, pos, ch);
        } else if (cls & kClassSeparator) {
            more = SkipSeparators(scan, block, text, length, pos, ch);
        } else if (cls & kClassTerminator) {
            EndAtTerminator(scan, text, length, pos, ch, end, terminator);
            break;
        } else if (pos == length) {
            // The last character of the text: not stored, but what G-code
            // cannot hold is told as anywhere else.
            if (!scan.Machine && !(cls & (kClassSkip | kClassLetter | kClassSpecial)))
                scan.FaultHere((cls & kClassQuote) ? kOverflowQuote : kOverflowCharacter, pos - 1);
            break;
        } else if (cls & kClassLetter) {
            more = ReadLetters(scan, block, text, length, pos, ch);
        } else if (cls & kClassQuote) {
            more = ReadQuoted(scan, text, length, pos, ch);
        } else {
            more = ReadOther(scan, block.Start, text, length, pos, ch, cls);
        }
        if (!more)
            break;
    }

    if (scan.LettersWait && !scan.Machine)
        scan.Overflow |= kOverflowNoValue;
    block.End = end;
    block.Terminator = terminator;
    block.Overflow = scan.Overflow;
    block.FirstLetter = scan.FirstLetter;
    block.FaultAt = scan.FaultAt;
    block.FaultKind = scan.FaultKind;
    const bool open = scan.Slot->Letters[0] != '\0' || scan.Slot->Value[0] != '\0';
    const int count = scan.Count + (open ? 1 : 0);
    block.WordCount =
        static_cast<std::uint8_t>(count < NcBlock::kMaxWords ? count : NcBlock::kMaxWords);

    // Trailing skip: Position rests on the next block or at the end.
    position_ = SkipBetweenBlocks(text, pos, length);
}

} // namespace nc
