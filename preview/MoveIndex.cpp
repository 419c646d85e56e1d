/*
 * Boxes groups of moves bottom-up into levels, then answers nearest-move queries by walking from
 * the top level down. The constructor fills the levels; NearestMove starts Search on the top
 * boxes, and Search recurses to the moves. The best index and distance are passed by reference
 * through the walk, so a find in one branch narrows what later branches look at. The index stores
 * boxes, not moves, so a query needs the same list again.
 */
#include "preview/MoveIndex.h"

#include "preview/SimplifiedPath.h"

#include <algorithm>

namespace preview {

MoveIndex::MoveIndex(const std::vector<PathMove>& moves, double xScale)
    : xScale_(xScale > 0 ? xScale : 1.0) {
    // Rounded up, so a partly filled last group gets a box: 33 moves make (33 + 15) / 16 = 3. No
    // moves make an empty level, and the search then finds nothing.
    std::vector<Box> level((moves.size() + kFan - 1) / kFan);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        Box bounds;
        AddMoveBounds(bounds, moves[i], xScale_);
        level[i / kFan].Add(bounds);
    }
    levels_.push_back(std::move(level));
    while (levels_.back().size() > kFan) {
        // This reference points into levels_, so it must not be used after the push_back below,
        // which may move the levels.
        const std::vector<Box>& below = levels_.back();
        std::vector<Box> above((below.size() + kFan - 1) / kFan);
        for (std::size_t i = 0; i < below.size(); ++i)
            above[i / kFan].Add(below[i]);
        levels_.push_back(std::move(above));
    }
}

std::int32_t MoveIndex::NearestMove(const std::vector<PathMove>& moves, double x, double y,
                                    double radius) const {
    std::int32_t best = -1;
    double bestDistance = radius;
    if (levels_.empty())
        return best;
    const std::size_t top = levels_.size() - 1;
    for (std::size_t node = 0; node < levels_[top].size(); ++node)
        Search(moves, top, node, x, y, radius, best, bestDistance);
    return best;
}

void MoveIndex::Search(const std::vector<PathMove>& moves, std::size_t level, std::size_t node,
                       double x, double y, double radius, std::int32_t& best,
                       double& bestDistance) const {
    // Only a box within the nearest distance found so far can hold a nearer move.
    const Box& b = levels_[level][node];
    // The distance is in millimetres but x is in picture units, so the reach across is divided by
    // the scale: 2 mm at a scale of 0.5 is 4 units.
    const double reach = std::min(radius, bestDistance), rx = reach / xScale_;
    if (b.Empty() || x < b.Left - rx || x > b.Right + rx || y < b.Bottom - reach ||
        y > b.Top + reach)
        return;
    const std::size_t first = node * kFan;
    if (level == 0) {
        // The last group may be short: of 33 moves, node 2 starts at 32 and holds one.
        const std::size_t last = std::min(first + kFan, moves.size());
        for (std::size_t i = first; i < last; ++i) {
            const double d = DistanceToMove(moves[i], x, y, xScale_);
            // Of moves on top of each other, the first: the tree is walked
            // in text order, so only a nearer one replaces it.
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<std::int32_t>(i);
            }
        }
        return;
    }
    const std::size_t last = std::min(first + kFan, levels_[level - 1].size());
    for (std::size_t child = first; child < last; ++child)
        Search(moves, level - 1, child, x, y, radius, best, bestDistance);
}

} // namespace preview
