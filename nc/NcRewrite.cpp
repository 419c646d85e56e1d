// The rewrites made before transmission: feed rates, and the rotary axis.
#include "nc/NcAnalyzer.h"
#include "nc/NcNumberText.h"
#include "nc/NcOutputBuffer.h"
#include "nc/NcValue.h"
#include "nc/RingTransform.h"
#include "nc/WordKey.h"

#include "platform/LeadingNumber.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace nc {

namespace {

inline void AppendLetters(NcOutputBuffer& out, const NcWord& word) {
    out.AppendTerminated(word.Letters, NcWord::kLettersSize - 1);
}

inline void AppendValue(NcOutputBuffer& out, const NcWord& word) {
    out.AppendTerminated(word.Value, NcWord::kValueSize - 1);
}

inline std::string_view ValueView(const NcWord& word) {
    return std::string_view(word.Value, std::strlen(word.Value));
}

} // namespace

// The common walk. A G-code block is written normalised: each word as its
// letters followed by its value (after change), nothing between words, CR LF
// at the end. A machine command (first letters beginning with "!" or "^")
// is written as it stands, from its first character up to its terminator,
// the ";" kept, then CR LF: its words are separated by commas that the
// machine needs, and no rewrite changes anything in it.
// change(word, out) writes one word; false stops the walk with a fault.
template <class Change> void NcAnalyzer::RewriteWalk(Change change) {
    if (fault_.Found)
        return; // a refused text stays as it is
    const std::size_t length = static_cast<std::size_t>(textLength_);
    NcOutputBuffer out(length + length / 10);
    position_ = 0;
    NcBlock block;
    bool words = false;
    for (;;) {
        ReadBlock(block);
        if (block.Overflow & kOverflowRefusedAlways) {
            RefuseOverflow(block);
            return;
        }
        if (block.WordCount == 0) {
            if (!words && !AtEnd())
                continue; // lines before the first word, such as "%"
            CheckNothingFollows(block);
            break;
        }
        words = true;
        if (IsVerbatimBlock(block)) {
            AppendMachineCommand(out, text_.get() + block.Start, text_.get() + block.End);
            if (block.Terminator == ';')
                out.Put(';');
            out.Append("\r\n", 2);
            continue;
        }
        if (!CheckOverflow(block))
            return;
        for (int i = 0; i < block.WordCount; ++i) {
            if (!change(block, block.Words[i], out))
                return;
        }
        out.Append("\r\n", 2);
    }
    if (fault_.Found)
        return;
    TakeRewritten(out);
}

void NcAnalyzer::RewriteFeed(std::int32_t slowFeed, std::int32_t feed) {
    char feedText[kNumberTextSize];
    char slowText[kNumberTextSize];
    const int feedLength = WriteD(feed, feedText);
    const int slowLength = WriteD(slowFeed, slowText);
    RewriteWalk([&](const NcBlock&, const NcWord& word, NcOutputBuffer& out) {
        AppendLetters(out, word);
        std::uint16_t key = WordKey(word.Letters);
        if (key == kKeyF || key == kKeyVS) {
            if (platform::LeadingInt(ValueView(word)) != 0)
                out.Append(feedText, static_cast<std::size_t>(feedLength));
            else
                out.Append(slowText, static_cast<std::size_t>(slowLength));
        } else {
            AppendValue(out, word);
        }
        return true;
    });
}

void NcAnalyzer::RewriteRotary(double circumference, int mirror) {
    const RingTransform ring = RingTransform::Of(GetExtents(), pathScale_, circumference, mirror);
    RewriteWalk([&](const NcBlock& block, const NcWord& word, NcOutputBuffer& out) {
        std::uint16_t key = WordKey(word.Letters);
        if (key != kKeyX && key != kKeyY) {
            AppendLetters(out, word);
            AppendValue(out, word);
            return true;
        }
        const double v = NcValue(word);
        double result;
        if (key == kKeyX) {
            result = ring.Angle(v);
            out.Put('A');
        } else {
            result = ring.Axis(v);
            out.Put('X');
        }
        if (!std::isfinite(result)) {
            SetFault(block, "the rotary rewrite gives no finite value; check the ring size.");
            return false;
        }
        char text[kNumberTextSize];
        out.Append(text, static_cast<std::size_t>(WriteG(result, text)));
        return true;
    });
}

} // namespace nc
