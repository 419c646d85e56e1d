/*
 * Chooses the rotary rewrite from the vise and model alone; for other vises the defaults stand,
 * with Applies false and Mirror 0.
 */
#include "job/RingRewrite.h"

namespace job {

RingRewrite RingRewriteFor(const JobSettings& settings) {
    RingRewrite ring;
    ring.Applies = settings.ViseIndex == kViseRotary || settings.ViseIndex == kViseInside;
    if (!ring.Applies)
        return ring;
    ring.Circumference = settings.RingSize;
    ring.Mirror = (settings.ViseIndex == kViseRotary && settings.ModelIndex == kModelZk7) ? 0 : 1;
    return ring;
}

} // namespace job
