#pragma once

#include "preview/ToolPath.h"

// A straight move or the ends of an arc, for the tests of the picture.
inline preview::PathMove Move(nc::NcMotionKind kind, double x0, double y0, double x1, double y1,
                              int line) {
    preview::PathMove m;
    m.Kind = kind;
    m.StartX = static_cast<float>(x0);
    m.StartY = static_cast<float>(y0);
    m.EndX = static_cast<float>(x1);
    m.EndY = static_cast<float>(y1);
    m.Line = line;
    return m;
}
