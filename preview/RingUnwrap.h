#pragma once

#include "job/RingRewrite.h"
#include "nc/NcExtents.h"

namespace preview {

// The flat layout of a ring job as the rotary rewrite turns it: X becomes
// the angle around the ring (the value over the circumference, times 360),
// Y stays the position along the ring's axis, and with Mirror both are first
// mirrored about the centre of the extents, in millimetres.
struct RingUnwrap {
    double Circumference = 0.0; // mm
    int Mirror = 0;
    double CentreX = 0.0; // mm
    double CentreY = 0.0; // mm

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
    // Millimetres of the ring's surface per degree: keeps the picture's
    // proportions true.
    double MillimetresPerDegree() const { return Circumference / 360; }
};

// The unwrap that the job's rewrite uses: its circumference and mirror, and
// the centre of the extents as the rewrite takes it (the halved sum of the
// path-unit extents, over pathScale; (0, 0) for empty extents).
RingUnwrap RingUnwrapOf(const job::RingRewrite& rewrite, const nc::NcExtents& extents,
                        double pathScale);

} // namespace preview
