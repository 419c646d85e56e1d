/*
 * Appends each reported motion to Moves with its kind, plane coordinates and line, so call order
 * becomes drawing order.
 */
#include "preview/ToolPath.h"

namespace preview {

void ToolPath::OnMotion(const nc::NcMotion& motion) {
    PathMove move;
    move.Kind = motion.Kind;
    move.StartX = motion.StartX;
    move.StartY = motion.StartY;
    move.EndX = motion.EndX;
    move.EndY = motion.EndY;
    move.CentreX = motion.CentreX;
    move.CentreY = motion.CentreY;
    move.Line = motion.Line;
    Moves.push_back(move);
}

} // namespace preview
