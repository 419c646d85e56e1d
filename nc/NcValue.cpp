#include "nc/NcValue.h"

#include "platform/LeadingNumber.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace nc {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Integers up to 2^53 are exact doubles; with an exact power of ten the one
// division is then correctly rounded.
constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;

} // namespace

double NcValue(const NcWord& word) {
    const char* p = word.Value;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool exact = true;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        if (mantissa >= kExactLimit)
            exact = false;
        if (!exact)
            break;
    }
    if (exact && *p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p, ++digits, ++fraction) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            if (mantissa >= kExactLimit || fraction >= 22) {
                exact = false;
                break;
            }
        }
    }
    // Exponents, blanks before the number and long values: the general reader.
    if (!exact || *p == 'e' || *p == 'E' || (digits == 0 && *p != '\0' && p == word.Value))
        return platform::LeadingDouble(std::string_view(word.Value, std::strlen(word.Value)));
    if (digits == 0)
        return 0.0;
    double value = static_cast<double>(mantissa) / kPow10[fraction];
    return negative ? -value : value;
}

} // namespace nc
