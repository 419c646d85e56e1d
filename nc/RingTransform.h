#pragma once

#include "nc/NcExtents.h"

#include <cstdint>

namespace nc {

// How the rotary rewrite turns a flat layout onto the ring: X becomes the
// angle around the ring (the value over the circumference, times 360), Y
// stays the position along the ring's axis, and with Mirror both are first
// mirrored about the centre of the extents. Millimetres throughout. The
// rewrite and the picture of the ring both use it, so they cannot differ.
struct RingTransform {
    double Circumference = 0.0;
    int Mirror = 0;
    double CentreX = 0.0;
    double CentreY = 0.0;

    double Angle(double x) const {
        if (Mirror != 0)
            x = CentreX - (x - CentreX);
        return x / Circumference * 360;
    }
    double Axis(double y) const {
        if (Mirror != 0)
            y = CentreY - (y - CentreY);
        return y;
    }
    // Millimetres of the ring's surface per degree.
    double MillimetresPerDegree() const { return Circumference / 360; }

    // The centre is that of the path-unit extents, halved toward zero in 64
    // bits (no extents can overflow the sum), over pathScale; (0, 0) for
    // empty extents.
    static RingTransform Of(const NcExtents& e, double pathScale, double circumference,
                            int mirror) {
        RingTransform ring;
        ring.Circumference = circumference;
        ring.Mirror = mirror;
        ring.CentreX = static_cast<double>((std::int64_t{e.MinX} + e.MaxX) / 2) / pathScale;
        ring.CentreY = static_cast<double>((std::int64_t{e.MinY} + e.MaxY) / 2) / pathScale;
        return ring;
    }
};

} // namespace nc
