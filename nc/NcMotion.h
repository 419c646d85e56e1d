#pragma once

#include <cstdint>

namespace nc {

// One move of the tool as the interpreter reads it, for a picture of the tool
// path. Coordinates are absolute millimetres in the plane of the job text (X,
// Y) and its depth (Z), after units and incremental distances are applied.
enum class NcMotionKind { Rapid, Cut, ArcClockwise, ArcCounterClockwise };

struct NcMotion {
    NcMotionKind Kind = NcMotionKind::Cut;
    double StartX = 0, StartY = 0, StartZ = 0;
    double EndX = 0, EndY = 0, EndZ = 0;
    double CentreX = 0, CentreY = 0; // arcs only
    std::int32_t Line = 0;           // 1-based line of the block in the file, header included
};

// Told every move in text order while the analyzer interprets its text. The
// listener must not throw; it is called on the interpreting thread.
class NcMotionListener {
public:
    virtual ~NcMotionListener() = default;
    virtual void OnMotion(const NcMotion& motion) = 0;
};

} // namespace nc
