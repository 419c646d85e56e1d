#pragma once

#include "job/RingRewrite.h"
#include "nc/NcExtents.h"
#include "nc/RingTransform.h"

namespace preview {

// The flat layout of a ring job as the rotary rewrite turns it (the same
// transform): X as the angle around the ring, Y along its axis.
using RingUnwrap = nc::RingTransform;

// The unwrap that the job's rewrite uses: its circumference and mirror, and
// the centre of the extents as the rewrite takes it.
inline RingUnwrap RingUnwrapOf(const job::RingRewrite& rewrite, const nc::NcExtents& extents,
                               double pathScale) {
    return nc::RingTransform::Of(extents, pathScale, rewrite.Circumference, rewrite.Mirror);
}

} // namespace preview
