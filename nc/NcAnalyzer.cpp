#include "nc/NcAnalyzer.h"

#include "platform/FileBytes.h"

#include "nc/NcOutputBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace nc {

namespace {

// How much of a block a fault message quotes.
constexpr std::int32_t kQuotedCharacters = 40;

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

int NcAnalyzer::LoadFile(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file)
        return 0;
    std::string bytes;
    platform::ReadStreamBytes(file, bytes);
    std::fclose(file);
    LoadText(bytes.data(), bytes.size());
    return 1;
}

int NcAnalyzer::LoadText(const char* data, std::size_t length) {
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        if (!fault_.Found) {
            fault_.Found = true;
            fault_.Message = "The NC text is too large: more than 2147483647 bytes.";
        }
        return 0;
    }
    // One byte more than the text, so that every text also ends in a NUL.
    auto text = std::make_unique_for_overwrite<char[]>(length + 1);
    if (length)
        std::memcpy(text.get(), data, length);
    text[length] = '\0';
    text_ = std::move(text);
    textLength_ = static_cast<std::int32_t>(length);
    // A new text is walked from its start, also by an analyzer that held one
    // before; a stale Position would point past the new text.
    position_ = 0;
    countedTo_ = 0;
    told_ = false;
    Interpret();
    return 1;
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

bool NcAnalyzer::CheckOverflow(const NcBlock& block) {
    // A machine command behind other words would be rebuilt with the block,
    // its commas and ";" lost.
    for (int i = 1; i < block.WordCount; ++i) {
        char first = block.Words[i].Letters[0];
        if (first == '!' || first == '^') {
            SetFault(block, "a machine command follows other words in the same block; it cannot "
                            "be sent unchanged (begin a new line or end the block with \";\" "
                            "before it).");
            return false;
        }
    }
    if (block.Overflow == kOverflowNone)
        return true;
    if (block.Overflow & kOverflowWords)
        SetFault(block, "the block has more than 12 words; it cannot be sent unchanged.");
    else if (block.Overflow & kOverflowLetters)
        SetFault(block, "a word has more than 3 letters; it cannot be sent unchanged.");
    else if (block.Overflow & kOverflowValue)
        SetFault(
            block,
            "a value or quoted string has more than 27 characters; it cannot be sent unchanged.");
    else
        SetFault(block, "a quoted string holds a NUL byte; it cannot be sent unchanged.");
    return false;
}

void NcAnalyzer::CheckNothingFollows(const NcBlock& stop) {
    if (fault_.Found || AtEnd())
        return;
    std::int32_t stopLine = LineAt(text_.get(), stop.Start);
    NcBlock block;
    do {
        ReadBlock(block);
        if (block.WordCount != 0) {
            std::string what = "the NC text ends at line " + std::to_string(stopLine) +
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
