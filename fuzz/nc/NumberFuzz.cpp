// The NC number texts against the C library: WriteG must print exactly what
// printf's "%g" prints, and NcValue must read exactly what the leading-number
// reader reads.
#include "nc/NcNumberText.h"
#include "nc/NcValue.h"
#include "nc/NcWord.h"

#include "platform/LeadingNumber.h"

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(double)) {
        double v;
        std::memcpy(&v, data, sizeof v);
        // Also values near the ones the machine gets: scaled by a power of ten.
        const double scaled =
            std::isfinite(v) && v != 0.0 ? std::ldexp(v, -std::ilogb(v)) * 123.456 : v;
        for (double w : {v, scaled}) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%g", w);
            char actual[nc::kNumberTextSize];
            nc::WriteG(w, actual);
            if (std::strcmp(expected, actual) != 0)
                std::abort();
        }
    }
    nc::NcWord word{};
    std::size_t n = size < sizeof word.Value - 1 ? size : sizeof word.Value - 1;
    std::memcpy(word.Value, data, n);
    std::string_view text(word.Value, std::strlen(word.Value));
    double expected = platform::LeadingDouble(text);
    double actual = nc::NcValue(word);
    if (std::memcmp(&expected, &actual, sizeof actual) != 0)
        std::abort();
    return 0;
}
