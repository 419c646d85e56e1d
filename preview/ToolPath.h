#pragma once

#include "nc/NcMotion.h"
#include "preview/Box.h"

#include <algorithm>
#include <cmath>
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

// Adds to box where move m can reach, in picture units (xScale millimetres
// per picture unit across): its ends and, for an arc, its whole circle, a
// little more than the arc may need. A faulty arc spirals from its start's
// radius to its end's: the larger one bounds it.
inline void AddMoveBounds(Box& box, const PathMove& m, double xScale) {
    box.Add(m.StartX, m.StartY);
    box.Add(m.EndX, m.EndY);
    if (!m.IsArc())
        return;
    const double r = std::max(std::hypot((m.StartX - m.CentreX) * xScale, m.StartY - m.CentreY),
                              std::hypot((m.EndX - m.CentreX) * xScale, m.EndY - m.CentreY));
    box.Add(m.CentreX - r / xScale, m.CentreY - r);
    box.Add(m.CentreX + r / xScale, m.CentreY + r);
}

// Keeps every move the interpreter tells, in text order, seen from above
// (Z is left out: the picture is a plan of the job).
class ToolPath : public nc::NcMotionListener {
public:
    void OnMotion(const nc::NcMotion& motion) override;

    std::vector<PathMove> Moves;
};

} // namespace preview
