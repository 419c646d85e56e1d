#include "nc/NcAnalyzer.h"

#include "nc/NcCharClass.h"
#include "nc/NcOutputBuffer.h"
#include "platform/serial/FlowControlBytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nc {

namespace {

// How much of a block a fault message quotes.
constexpr std::int32_t kQuotedCharacters = 40;

// Why a ";" with text after it on its line is refused, and what to do.
constexpr const char* kSemicolonText =
    "text after a block-end ';': a ';' written straight after a word ends a block in this "
    "machine's format, so the text after it on this line would be sent as a command. If it is "
    "a note, put a blank before the ';' (a ';' after a blank starts a comment) or put it in ( ); "
    "if it is a block, begin a new line for it.";

// How to keep a note for the reader, for the messages about text that is no block.
constexpr const char* kNoteHint =
    "If it is a note for the reader, put it in ( ) or after a blank and a ';'.";

// 1-based line of the character at index: lines end with LF, CR LF or a lone CR.
std::int32_t LineAt(const char* text, std::int32_t index) {
    std::int32_t line = 1;
    for (std::int32_t i = 0; i < index; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= index || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

} // namespace

NcAnalyzer::NcAnalyzer() = default;

NcAnalyzer::~NcAnalyzer() = default;

namespace {

// Copies length bytes and finds the first NUL, XON or XOFF byte among them
// on the way: its offset, or length when there is none. Every text is
// searched before it is read, so the search rides on the copy, in runs of 64
// bytes where the processor has 16-byte compares (every x86-64 does); bytes
// are looked at one by one only in the run that holds one and at the end.
std::size_t CopyFindingNulOrFlowControl(char* to, const char* from, std::size_t length) {
    constexpr std::size_t kRun = 64;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i nul = _mm_setzero_si128();
    const __m128i xon = _mm_set1_epi8(platform::kXon);
    const __m128i xoff = _mm_set1_epi8(platform::kXoff);
    for (; at + kRun <= length; at += kRun) {
        __m128i found = nul;
        for (std::size_t i = 0; i < kRun; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at + i), bytes);
            found = _mm_or_si128(found, _mm_or_si128(_mm_cmpeq_epi8(bytes, nul),
                                                     _mm_or_si128(_mm_cmpeq_epi8(bytes, xon),
                                                                  _mm_cmpeq_epi8(bytes, xoff))));
        }
        if (_mm_movemask_epi8(found) != 0)
            break;
    }
#endif
    std::size_t first = at;
    while (first < length) {
        const auto c = static_cast<unsigned char>(from[first]);
        if (c == 0 || c == platform::kXon || c == platform::kXoff)
            break;
        ++first;
    }
    if (at < length)
        std::memcpy(to + at, from + at, length - at);
    return first;
}

} // namespace

int NcAnalyzer::LoadText(const char* data, std::size_t length) {
    // A UTF-8 byte order mark before the first line is no part of the text.
    if (length >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        length -= 3;
    }
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        if (!fault_.Found) {
            fault_.Found = true;
            fault_.Message = "The NC text is too large: more than 2147483647 bytes.";
        }
        return 0;
    }
    // One byte more than the text, so that every text also ends in a NUL.
    auto text = std::make_unique_for_overwrite<char[]>(length + 1);
    const std::size_t firstNulOrFlowControl = CopyFindingNulOrFlowControl(text.get(), data, length);
    text[length] = '\0';
    text_ = std::move(text);
    textLength_ = static_cast<std::int32_t>(length);
    // A new text is walked from its start, also by an analyzer that held one
    // before; a stale Position would point past the new text.
    position_ = 0;
    countedTo_ = 0;
    told_ = false;
    hasWords_ = false;
    incrementalLine_ = 0;
    inchLine_ = 0;
    textIncremental_ = false;
    textInches_ = false;
    if (CheckBytes(firstNulOrFlowControl))
        Interpret();
    return 1;
}

std::int32_t NcAnalyzer::FileLineAt(std::int32_t index) const {
    return LineAt(text_.get(), index) + firstLine_ - 1;
}

bool NcAnalyzer::CheckBytes(std::size_t firstNulOrFlowControl) {
    if (fault_.Found)
        return false;
    const char* text = text_.get();
    const auto length = static_cast<std::size_t>(textLength_);
    auto refuse = [&](std::string message) {
        fault_.Found = true;
        fault_.Message = std::move(message);
        return false;
    };
    // UTF-16: a byte order mark, or a NUL in every second byte of the start.
    const auto b0 = static_cast<unsigned char>(length > 0 ? text[0] : 0);
    const auto b1 = static_cast<unsigned char>(length > 1 ? text[1] : 0);
    bool utf16 = (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
    if (!utf16 && length >= 2) {
        const std::size_t pairs = std::min<std::size_t>(length / 2, 16);
        int side = -1; // which byte of each pair is NUL
        utf16 = true;
        for (std::size_t p = 0; p < pairs && utf16; ++p) {
            const bool first = text[2 * p] == '\0';
            const bool second = text[2 * p + 1] == '\0';
            const int here = first == second ? -2 : (first ? 0 : 1);
            if (here == -2 || (side >= 0 && here != side))
                utf16 = false;
            side = here;
        }
    }
    if (utf16) {
        fault_.Line = firstLine_;
        return refuse("The NC text is UTF-16 text, which this machine cannot read: save the file "
                      "as plain text (ASCII or UTF-8) and load it again.");
    }
    // A NUL would end the text on its way to the machine (or cut a value);
    // XON and XOFF would restart or stop the line itself.
    if (firstNulOrFlowControl >= length)
        return true;
    const bool nul = text[firstNulOrFlowControl] == '\0';
    fault_.Line = FileLineAt(static_cast<std::int32_t>(firstNulOrFlowControl));
    const std::string line = "Line " + std::to_string(fault_.Line) + " of the NC text ";
    if (nul)
        return refuse(line + "holds a NUL byte (character code 0), which is no part of an NC "
                             "text: save the file as plain text and load it again.");
    return refuse(line + "holds an XON or XOFF byte (character code 17 or 19), which would "
                         "start or stop the line to the machine: remove it.");
}

void NcAnalyzer::SetFault(const NcBlock& block, const char* what) {
    if (fault_.Found)
        return;
    const char* text = text_.get();
    std::int32_t start = std::clamp(block.Start, 0, textLength_);
    std::int32_t end = std::clamp(block.End, start, textLength_);
    fault_.Found = true;
    // A rewritten text has lines of its own: one per block.
    fault_.Line = LineAt(text, start) + (rewrites_ ? 0 : firstLine_ - 1);
    std::string quote;
    for (std::int32_t i = start; i < end && i < start + kQuotedCharacters; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        quote += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    if (end - start > kQuotedCharacters)
        quote += "...";
    fault_.Message = "Line " + std::to_string(fault_.Line) + " of the NC text" +
                     (rewrites_ ? " after the feed rewrite" : "") + " (\"" + quote + "\"): " + what;
}

namespace {

// The character at index, for a message: as itself when printable ASCII,
// else by its code.
std::string NamedCharacter(const char* text, std::int32_t index) {
    const auto c = static_cast<unsigned char>(text[index]);
    if (c > 0x20 && c < 0x7F)
        return std::string("the character '") + static_cast<char>(c) + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", c);
    return std::string("the byte ") + code + (c >= 0x80 ? " (not ASCII)" : "");
}

// The run of value characters at index, for a message: at most as long as
// a word's value can be.
std::string ValueRunAt(const char* text, std::int32_t index, std::int32_t length) {
    constexpr std::int32_t kMaxValue = NcWord::kValueSize - 1;
    std::int32_t end = index;
    while (end < length && end < index + kMaxValue && IsNcClass(text[end], kClassValue))
        ++end;
    // An exponent is shown with the number it belongs to.
    if (end < length && (text[end] == 'e' || text[end] == 'E')) {
        ++end;
        while (end < length && end < index + kMaxValue &&
               ((text[end] >= '0' && text[end] <= '9') || text[end] == '+' || text[end] == '-'))
            ++end;
    }
    return std::string(text + index, static_cast<std::size_t>(end - index));
}

} // namespace

std::string NcAnalyzer::NumberFault(const std::string& value) {
    return "a value that is no number: \"" + value +
           "\" is read differently by this program and by the machine. Write it as plain "
           "digits with at most one point and no exponent.";
}

// The fault that concerns one character of the block (NcBlock::FaultKind).
std::string NcAnalyzer::CharacterFault(const NcBlock& block) const {
    const char* text = text_.get();
    const std::int32_t at = std::clamp(block.FaultAt, 0, std::max(textLength_ - 1, 0));
    switch (block.FaultKind) {
    case kOverflowCharacter:
        if (at == block.Start && text[at] == '$')
            return "a grbl command: lines that begin with '$' are commands of grbl controllers, "
                   "not G-code, and this machine does not read them; remove the line.";
        return "a character of no NC word: the block holds " + NamedCharacter(text, at) +
               ", which the machine would not get, so the words around it would reach it "
               "joined. Remove the character, or put a note in ( ).";
    case kOverflowBareValue:
        return "a value without a letter: \"" + ValueRunAt(text, at, textLength_) +
               "\" has no address letter before it, so the machine would read it as part of "
               "the word before it. Give it its letter, or remove it.";
    case kOverflowNumber:
        return NumberFault(ValueRunAt(text, at, textLength_));
    default:
        return "a quoted string in G-code: quoted strings belong to the machine's own commands "
               "(\"!\"), and in G-code their contents would reach the machine as words. Remove "
               "the quotes; put a note in ( ).";
    }
}

bool NcAnalyzer::RefuseOverflow(const NcBlock& block) {
    const std::uint16_t bits = block.Overflow;
    if (bits & kOverflowNestedComment) {
        SetFault(block, "a comment inside a comment: a \"(\" stands inside a ( ) comment, and "
                        "comments do not nest, so where this one ends is unclear. Remove the "
                        "inner parentheses.");
        return false;
    }
    if (bits & kOverflowAfterPercent) {
        SetFault(block, "text after '%' on a '%' line: a '%' line marks where the program "
                        "starts or ends and holds nothing else. Put the text on a line of its "
                        "own, in ( ).");
        return false;
    }
    if (bits & kOverflowSemicolonText) {
        SetFault(block, kSemicolonText);
        return false;
    }
    // Text straight after a block-end ";" that is no block: most likely a note.
    constexpr std::uint16_t kNoBlock = kOverflowCharacter | kOverflowBareValue | kOverflowNumber |
                                       kOverflowQuote | kOverflowNoValue | kOverflowWords |
                                       kOverflowLetters | kOverflowValue;
    if ((bits & kNoBlock) && block.Start > 0 && text_[block.Start - 1] == ';') {
        SetFault(block, "text straight after a block-end ';' that is no block: a ';' written "
                        "straight after a word ends a block in this machine's format, so the "
                        "text after it is read as the next block. If it is a note, put a blank "
                        "before the ';' (a ';' after a blank starts a comment) or put it in ( ).");
        return false;
    }
    if (bits & kOverflowBlockDelete) {
        SetFault(block, "the block starts with \"/\" (block delete), which this machine does "
                        "not support: remove the block, or the \"/\" to keep it.");
        return false;
    }
    if (bits & kOverflowExpression) {
        SetFault(block, "parameters and expressions (\"#\", \"[\", \"]\", \"=\", \"/\") are "
                        "not supported: save the NC text with plain numbers.");
        return false;
    }
    for (int i = 1; i < block.WordCount; ++i) {
        const char* letters = block.Words[i].Letters;
        // A machine command behind other words would be rebuilt with the
        // block, its commas and ";" lost.
        if (letters[0] == '!' || letters[0] == '^') {
            SetFault(block, "a machine command follows other words in the same block; it cannot "
                            "be sent unchanged (begin a new line or end the block with \";\" "
                            "before it).");
            return false;
        }
    }
    if (block.FaultKind != kOverflowNone) {
        SetFault(block, CharacterFault(block).c_str());
        return false;
    }
    for (int i = 0; i < block.WordCount; ++i) {
        if (IsOWord(block.Words[i])) {
            SetFault(block, "o-words (program numbers, subroutines, loops and conditions) are "
                            "not supported: remove the block, or save the NC text with the moves "
                            "written out.");
            return false;
        }
    }
    if (bits == kOverflowNone)
        return true;
    if (bits & kOverflowLetters)
        SetFault(block, (std::string("a word has more than 3 letters, so it cannot be sent "
                                     "unchanged. ") +
                         kNoteHint)
                            .c_str());
    else if (bits & kOverflowWords)
        SetFault(block, "the block has more than 12 words; it cannot be sent unchanged.");
    else if (bits & kOverflowValue)
        SetFault(
            block,
            "a value or quoted string has more than 27 characters; it cannot be sent unchanged.");
    else if (bits & kOverflowNulInQuote)
        SetFault(block, "a quoted string holds a NUL byte; it cannot be sent unchanged.");
    else
        SetFault(block, (std::string("a letter without a value: the machine would read it "
                                     "together with the word after it, or not at all. ") +
                         kNoteHint)
                            .c_str());
    return false;
}

void NcAnalyzer::CheckNothingFollows(const NcBlock& stop) {
    if (fault_.Found || AtEnd())
        return;
    const std::int32_t stopLine =
        LineAt(text_.get(), stop.Start) + (rewrites_ ? 0 : firstLine_ - 1);
    const bool percent = text_[stop.Start] == '%';
    NcBlock block;
    do {
        ReadBlock(block);
        if (block.Overflow & kOverflowRefusedAlways) {
            RefuseOverflow(block);
            return;
        }
        if (block.WordCount != 0) {
            std::string what =
                percent ? "text after a '%' line: the '%' on line " + std::to_string(stopLine) +
                              " ends the program, so this line and every later one would not be "
                              "sent. Remove the '%' line, or the text after it."
                        : "the NC text ends at line " + std::to_string(stopLine) +
                              ", which holds no NC word, so this line and every later one "
                              "would not be sent.";
            SetFault(block, what.c_str());
            return;
        }
    } while (!AtEnd());
}

std::int32_t NcAnalyzer::LineOfBlock(std::int32_t index) {
    if (index < countedTo_) {
        countedTo_ = 0;
        countedLine_ = firstLine_;
    } else if (countedTo_ == 0) {
        countedLine_ = firstLine_;
    }
    // A block never starts between the CR and the LF of one line break; the
    // text always has a byte (its NUL) after its last character.
    const char* text = text_.get();
    std::int32_t line = countedLine_;
    for (std::int32_t i = countedTo_; i < index; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n'))
            ++line;
    }
    countedTo_ = index;
    countedLine_ = line;
    return line;
}

void NcAnalyzer::TellMotion(const NcBlock& block, NcMotionKind kind, double x0, double y0,
                            double z0, double x1, double y1, double z1, double cx, double cy) {
    NcMotion motion;
    motion.Kind = kind;
    motion.StartX = x0 / pathScale_;
    motion.StartY = y0 / pathScale_;
    motion.StartZ = z0 / zScale_;
    motion.EndX = x1 / pathScale_;
    motion.EndY = y1 / pathScale_;
    motion.EndZ = z1 / zScale_;
    motion.CentreX = cx / pathScale_;
    motion.CentreY = cy / pathScale_;
    motion.Line = LineOfBlock(block.Start);
    toldX_ = x1;
    toldY_ = y1;
    toldZ_ = z1;
    told_ = true;
    listener_->OnMotion(motion);
}

void NcAnalyzer::AppendMachineCommand(NcOutputBuffer& out, const char* from, const char* to) {
    const char* clean = from; // start of the run not yet appended
    bool quoted = false;
    for (const char* p = from; p < to; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c < 0x20 || c == 0x7F)) {
            out.Append(clean, static_cast<std::size_t>(p - clean));
            clean = p + 1;
        }
    }
    out.Append(clean, static_cast<std::size_t>(to - clean));
}

void NcAnalyzer::TakeRewritten(NcOutputBuffer& out) {
    if (out.Size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        fault_.Found = true;
        fault_.Message = "The rewritten NC text is too large: more than 2147483647 bytes.";
        return;
    }
    textLength_ = static_cast<std::int32_t>(out.Size());
    text_ = out.Finish();
    position_ = 0;
    ++rewrites_;
}

} // namespace nc
