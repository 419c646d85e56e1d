#pragma once

#include "nc/NcMotion.h"

#include <cstdint>
#include <vector>

namespace preview {

// One move of the tool in the picture's plane (millimetres, or degrees and
// millimetres for an unwrapped ring), with the line of its block. Single
// precision: far finer than a pixel at any zoom a job needs, and half the
// memory of a job of millions of moves.
struct PathMove {
    nc::NcMotionKind Kind = nc::NcMotionKind::Cut;
    float StartX = 0, StartY = 0;
    float EndX = 0, EndY = 0;
    float CentreX = 0, CentreY = 0; // arcs only
    std::int32_t Line = 0;

    bool IsArc() const {
        return Kind == nc::NcMotionKind::ArcClockwise ||
               Kind == nc::NcMotionKind::ArcCounterClockwise;
    }
    bool IsRapid() const { return Kind == nc::NcMotionKind::Rapid; }
};

// Keeps every move the interpreter tells, in text order, seen from above
// (Z is left out: the picture is a plan of the job).
class ToolPath : public nc::NcMotionListener {
public:
    void OnMotion(const nc::NcMotion& motion) override;

    std::vector<PathMove> Moves;
};

} // namespace preview
