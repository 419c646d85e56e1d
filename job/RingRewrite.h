#pragma once

#include "job/JobSettings.h"

namespace job {

// How a job's NC body is turned into moves of the rotary axis: only jobs on
// the rotary or the inside vise are, with the ring's circumference, and
// mirrored about the centre of the extents except on the ZK-7's rotary vise.
struct RingRewrite {
    bool Applies = false;
    double Circumference = 0.0; // mm
    int Mirror = 0;             // 0 or 1, as NcAnalyzer::RewriteRotary takes it
};

RingRewrite RingRewriteFor(const JobSettings& settings);

} // namespace job
