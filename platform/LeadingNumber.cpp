/*
 * Turns the start of a text into an integer or a double and ignores what follows the number. The
 * double takes two passes: LeadingDoubleLength finds where the number ends, and LeadingDouble
 * converts just that stretch. A change to the accepted forms belongs in the length function, and
 * from_chars must be able to read whatever it lets through.
 */
#include "platform/LeadingNumber.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <limits>

namespace platform {

namespace {

// Unlike std::isdigit, this does not depend on the locale and is defined for negative char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Position of the sign (or first digit) after the leading blanks and tabs.
std::size_t SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

} // namespace

std::int32_t LeadingInt(std::string_view text) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // One more than INT32_MAX, which is the magnitude of INT32_MIN. "-3000000000" is held at
    // 2147483648 and negates to INT32_MIN; without the minus, the last line lowers it to
    // 2147483647.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit)
            value = kLimit; // further digits cannot bring it back into range
    }
    if (negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, kLimit - 1));
}

std::size_t LeadingDoubleLength(std::string_view text) {
    std::size_t i = SkipBlanks(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    // Digits on either side of the point will do: "5." has length 2, "-.5" has 3, "." gives 0.
    if (digits == 0)
        return 0;
    // An exponent counts only when at least one digit follows it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Looks ahead with j so that i stays before the e when no exponent follows: "3e+x" has
        // length 1, "3e+2" has 4.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

double LeadingDouble(std::string_view text) {
    std::size_t end = LeadingDoubleLength(text);
    if (end == 0)
        return 0.0;
    std::size_t begin = SkipBlanks(text);
    // from_chars rejects a leading plus, so the sign is stepped over here and applied at the end.
    bool negative = text[begin] == '-';
    if (text[begin] == '+' || text[begin] == '-')
        ++begin;
    double value = 0.0;
    auto [ptr, error] = std::from_chars(text.data() + begin, text.data() + end, value);
    (void)ptr;
    if (error == std::errc::result_out_of_range) {
        // Too large gives the largest finite value; too small gives 0.
        bool huge = false;
        std::string_view digits = text.substr(begin, end - begin);
        std::size_t e = digits.find_first_of("eE");
        huge = e == std::string_view::npos || digits[e + 1] != '-';
        value = huge ? DBL_MAX : 0.0;
    }
    return negative ? -value : value;
}

} // namespace platform
