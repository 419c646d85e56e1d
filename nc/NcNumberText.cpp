#include "nc/NcNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace nc {

namespace {

// Powers of ten that doubles hold exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Decimal exponents the fast path takes: the scale 10^(5 - E) is then exact.
constexpr int kFastMinExponent = -4;
constexpr int kFastMaxExponent = 17;

// The sign of a * 10^k - h, exactly (one rounding never changes a sign).
inline double ScaledMinus(double a, int k, double h) {
    if (k >= 0)
        return std::fma(a, kPow10[k], -h);
    return std::fma(-h, kPow10[-k], a); // sign(a / 10^-k - h) = sign(a - h * 10^-k)
}

// Rounds 0 <= p < 2^52 to an integer, halves to even, in the default
// rounding mode (adding and taking away 2^52 leaves no fraction bits).
inline double RoundToInteger(double p) {
    constexpr double kTwo52 = 4503599627370496.0;
    return (p + kTwo52) - kTwo52;
}

inline bool IsEven(double c) { return static_cast<std::int64_t>(c) % 2 == 0; }

// round(a * 10^k) to an integer, halves to even, computed exactly.
inline std::int64_t RoundScaled(double a, int k) {
    double p = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
    double c = RoundToInteger(p);
    double up = ScaledMinus(a, k, c + 0.5);
    if (up > 0)
        c += 1;
    else if (up == 0)
        c = IsEven(c) ? c : c + 1;
    else {
        double down = ScaledMinus(a, k, c - 0.5);
        if (down < 0)
            c -= 1;
        else if (down == 0)
            c = IsEven(c) ? c : c - 1;
    }
    return static_cast<std::int64_t>(c);
}

// 10^n for n = kThresholdBase .. 18, nearest doubles.
constexpr int kThresholdBase = kFastMinExponent - 1;
constexpr double kThresholds[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,
                                  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                  1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

int WriteGFallback(double v, char* out) {
    // to_chars with the general format and a precision is defined as printf's
    // "%.6g" in the "C" locale, and libstdc++ computes it exactly.
    auto result = std::to_chars(out, out + kNumberTextSize - 1, v, std::chars_format::general, 6);
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - out);
}

} // namespace

int WriteG(double v, char* out) {
    if (!std::isfinite(v) || v == 0.0)
        return WriteGFallback(v, out);
    const double a = std::fabs(v);
    // floor(log10(a)) from the binary exponent (1233 / 4096 is just below
    // log10(2)); the estimate is at most one too small, and thresholds near the
    // powers of ten need not be exact: the rounding below settles the digit count.
    int e = (std::ilogb(a) * 1233) >> 12;
    if (e >= kFastMinExponent - 1 && e <= kFastMaxExponent &&
        a >= kThresholds[e + 1 - kThresholdBase])
        ++e;
    if (e < kFastMinExponent - 1 || e > kFastMaxExponent + 1)
        return WriteGFallback(v, out);
    // Six significant digits q in [100000, 999999] and the exponent e of the
    // rounded value; the estimate of e may be one off either way.
    std::int64_t q = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (e < kFastMinExponent || e > kFastMaxExponent)
            return WriteGFallback(v, out);
        q = RoundScaled(a, 5 - e);
        if (q >= 1000000)
            ++e;
        else if (q < 100000)
            --e;
        else
            break;
    }
    if (q < 100000 || q >= 1000000)
        return WriteGFallback(v, out);

    char digits[6];
    for (int i = 5; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + q % 10);
        q /= 10;
    }
    int significant = 6; // trailing zeros are dropped
    while (significant > 1 && digits[significant - 1] == '0')
        --significant;

    char* p = out;
    if (std::signbit(v))
        *p++ = '-';
    if (e >= 6) {
        // Exponent form: d[.ddddd]e+XX.
        *p++ = digits[0];
        if (significant > 1) {
            *p++ = '.';
            for (int i = 1; i < significant; ++i)
                *p++ = digits[i];
        }
        *p++ = 'e';
        *p++ = '+';
        *p++ = static_cast<char>('0' + e / 10);
        *p++ = static_cast<char>('0' + e % 10);
    } else if (e >= 0) {
        for (int i = 0; i <= e; ++i)
            *p++ = digits[i];
        if (significant > e + 1) {
            *p++ = '.';
            for (int i = e + 1; i < significant; ++i)
                *p++ = digits[i];
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > e; --i)
            *p++ = '0';
        for (int i = 0; i < significant; ++i)
            *p++ = digits[i];
    }
    *p = '\0';
    return static_cast<int>(p - out);
}

int WriteD(std::int32_t v, char* out) {
    auto result = std::to_chars(out, out + kNumberTextSize - 1, v);
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - out);
}

} // namespace nc
