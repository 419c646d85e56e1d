// Builds jobs from arbitrary bytes with settings taken from the first bytes:
// a job is either refused with a message or built; a built job never holds
// "inf" or "nan" that its input did not, and a refused one leaves the modal
// state as it found it.
#include "job/BuildJob.h"
#include "nc/NcModalState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Lower-case letters reach the output only from machine commands and quoted
// strings; without those, any "inf" or "nan" would be a number text.
bool LettersOnlyFromNumbers(std::string_view text) {
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || c == '"' || c == '!' || c == '^')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6)
        return 0;
    job::JobSettings s;
    s.ModelIndex = data[0] % 8 - 1;
    s.ViseIndex = data[1] % 5 - 1;
    s.MeasureIndex = data[2] % 4 - 1;
    s.MethodIndex = data[2] / 4 % 3 - 1;
    s.CoolantOn = data[2] >> 7;
    static const double kRings[] = {0.0, 1e-300, 0.5, 57.0, 62.8318, 160.0, -3.0, 1e300};
    s.RingSize = kRings[data[3] % 8];
    s.RingDiameter = kRings[data[3] / 8 % 8] * 0.3;
    static const char* const kTexts[] = {"0", "1.5", "2mm/s", "-7", "1e9", "", "  12", "x"};
    s.FeedRateText = kTexts[data[4] % 8];
    s.DwellOnText = kTexts[data[4] / 8 % 8];
    s.DwellOffText = kTexts[data[5] % 8];
    const char* nc = reinterpret_cast<const char*>(data + 6);
    const std::size_t length = size - 6;

    nc::NcModalState() = nc::NcModal{};
    nc::NcModalState().Mode = static_cast<nc::NcMotionMode>(1 + data[5] / 8 % 4);
    const nc::NcModal before = nc::NcModalState();
    job::BuildResult result = job::BuildJob(s, nc, length);
    if (!result.Ok) {
        if (result.Error.empty() || !result.Text.empty())
            std::abort();
        const nc::NcModal& after = nc::NcModalState();
        if (after.Mode != before.Mode || after.X != before.X ||
            after.UnitFactor != before.UnitFactor)
            std::abort();
        return 0;
    }
    if (LettersOnlyFromNumbers(std::string_view(nc, length)))
        for (const char* bad : {"inf", "nan"})
            if (result.Text.find(bad) != std::string::npos)
                std::abort();
    return 0;
}
