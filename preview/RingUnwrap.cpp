/*
 * Takes the ring's circumference and mirror from the rewrite, and its centre as the integer
 * midpoint of the extents, summed in 64 bits to avoid overflow and only then scaled.
 */
#include "preview/RingUnwrap.h"

#include <cstdint>

namespace preview {

RingUnwrap RingUnwrapOf(const job::RingRewrite& rewrite, const nc::NcExtents& e, double pathScale) {
    RingUnwrap ring;
    ring.Circumference = rewrite.Circumference;
    ring.Mirror = rewrite.Mirror;
    ring.CentreX = static_cast<double>((std::int64_t{e.MinX} + e.MaxX) / 2) / pathScale;
    ring.CentreY = static_cast<double>((std::int64_t{e.MinY} + e.MaxY) / 2) / pathScale;
    return ring;
}

} // namespace preview
