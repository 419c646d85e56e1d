// Feeds arbitrary bytes to the scanner: it must stay inside the text and the
// records, end every walk, and each block must lie where it says.
#include "nc/NcAnalyzer.h"
#include "nc/NcModalState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

nc::NcAnalyzer& Analyzer() {
    static nc::NcAnalyzer* analyzer = new nc::NcAnalyzer;
    return *analyzer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A fresh analyzer per input would cost 25 MB of arrays each time; the
    // scanner only needs the text, so one analyzer is reloaded.
    nc::NcModalState() = nc::NcModal{};
    nc::NcAnalyzer& a = Analyzer();
    a.LoadText(reinterpret_cast<const char*>(data), size);
    a.SetPosition(0);
    nc::NcBlock block;
    for (;;) {
        const std::int32_t before = a.Position();
        a.ReadBlock(block);
        if (block.WordCount > nc::NcBlock::kMaxWords)
            std::abort();
        if (block.Start < before || block.End < block.Start || block.End > a.TextLength() ||
            a.Position() < block.End)
            std::abort();
        for (int i = 0; i < block.WordCount; ++i) {
            if (std::memchr(block.Words[i].Letters, 0, nc::NcWord::kLettersSize) == nullptr ||
                std::memchr(block.Words[i].Value, 0, nc::NcWord::kValueSize) == nullptr)
                std::abort();
        }
        if (a.AtEnd()) {
            a.ReadBlock(block);
            if (block.WordCount != 0)
                std::abort();
            break;
        }
        if (a.Position() <= before)
            std::abort(); // every block takes at least one character
    }
    return 0;
}
