#pragma once

#include <cmath>
#include <numbers>

namespace preview {

// The signed sweep of an arc from angle a0 to a1 (radians) in its direction,
// in (0, 2 pi]: an arc that ends where it starts is a whole circle.
inline double ArcSweep(double a0, double a1, bool clockwise) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    double s = clockwise ? a0 - a1 : a1 - a0;
    s = std::fmod(s, kTwoPi);
    if (s <= 1e-12)
        s += kTwoPi;
    return clockwise ? -s : s;
}

} // namespace preview
