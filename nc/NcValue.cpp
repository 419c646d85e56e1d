#include "nc/NcValue.h"

#include "platform/LeadingNumber.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace nc {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Fifteen decimal digits always make an integer below 2^53, which is an
// exact double; with an exact power of ten the one division is then
// correctly rounded.
constexpr int kExactDigits = 15;

} // namespace

bool IsNumberText(const char* value) {
    const char* p = value;
    if (*p == '+' || *p == '-')
        ++p;
    const char* const digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    auto count = p - digits;
    if (*p == '.') {
        const char* const decimals = ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        count += p - decimals;
    }
    return *p == '\0' && count > 0;
}

namespace {

template <bool kCheck> inline double ReadValue(const NcWord& word, bool& number) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(word.Value);
    const unsigned char* p = begin;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The digits are summed without a check on each: a value with more than
    // fifteen goes to the general reader below, whatever the sum became.
    std::uint64_t mantissa = 0;
    const unsigned char* const integer = p;
    for (unsigned digit; (digit = static_cast<unsigned>(*p) - '0') < 10; ++p)
        mantissa = mantissa * 10 + digit;
    int digits = static_cast<int>(p - integer);
    int fraction = 0;
    if (*p == '.') {
        const unsigned char* const decimals = ++p;
        for (unsigned digit; (digit = static_cast<unsigned>(*p) - '0') < 10; ++p)
            mantissa = mantissa * 10 + digit;
        fraction = static_cast<int>(p - decimals);
        digits += fraction;
    }
    // Exponents, blanks before the number and long values: the general reader.
    if (digits > kExactDigits || *p == 'e' || *p == 'E' ||
        (digits == 0 && *p != '\0' && p == begin)) {
        if constexpr (kCheck)
            number = IsNumberText(word.Value);
        return platform::LeadingDouble(std::string_view(word.Value, std::strlen(word.Value)));
    }
    if constexpr (kCheck)
        number = *p == '\0' && digits > 0;
    if (digits == 0)
        return 0.0;
    double value = static_cast<double>(mantissa) / kPow10[fraction];
    return negative ? -value : value;
}

} // namespace

double NcValue(const NcWord& word) {
    bool unused;
    return ReadValue<false>(word, unused);
}

double NcValue(const NcWord& word, bool& number) { return ReadValue<true>(word, number); }

} // namespace nc
