// Interprets arbitrary bytes and runs both rewrites: no fault may go
// unreported, the output must be counted and NUL-terminated and hold no
// "inf" or "nan", and the recorded points stay as they were.
#include "nc/NcAnalyzer.h"
#include "nc/NcModalState.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// Lower-case letters reach the output only from machine commands and quoted
// strings; without those, any "inf" or "nan" would be a number text.
bool LettersOnlyFromNumbers(std::string_view text) {
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || c == '"' || c == '!' || c == '^')
            return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes choose the arguments.
    const int feed = data[0] * 37 - 1000;
    const double circumference = (data[1] & 0x7F) * 1.5; // 0 included
    const int mirror = data[1] >> 7;
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    static nc::NcAnalyzer* reused = nullptr; // see ScannerFuzz: arrays are large
    delete reused;
    reused = new nc::NcAnalyzer;
    nc::NcAnalyzer& a = *reused;
    nc::NcModalState() = nc::NcModal{};
    a.LoadText(text.data(), text.size());
    const std::int32_t points = a.PointCount();
    a.RewriteFeed(feed / 2, feed);
    a.RewriteRotary(circumference, mirror);
    if (a.PointCount() != points)
        std::abort(); // the rewrites never touch the points
    if (a.Fault().Found) {
        if (a.Fault().Message.empty())
            std::abort();
        return 0;
    }
    if (a.TextLength() > 0 && a.Text()[a.TextLength()] != '\0')
        std::abort();
    std::string_view out(a.Text(), static_cast<std::size_t>(a.TextLength()));
    if (LettersOnlyFromNumbers(text) &&
        (out.find("inf") != std::string_view::npos || out.find("nan") != std::string_view::npos))
        std::abort();
    return 0;
}
