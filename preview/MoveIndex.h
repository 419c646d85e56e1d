#pragma once

#include "preview/Box.h"
#include "preview/ToolPath.h"

#include <cstdint>
#include <vector>

namespace preview {

// Finds the move under a point without looking at every move: a tree of
// bounding boxes over the moves in text order (which keeps moves near each
// other together in real jobs), each box holding kFan moves or kFan boxes of
// the level below. Built once per job in one pass; about 1/8 of the moves'
// own memory.
class MoveIndex {
public:
    static constexpr std::uint32_t kFan = 16;

    MoveIndex() = default;
    // xScale: millimetres per picture unit across (see PreviewScene::XScale).
    MoveIndex(const std::vector<PathMove>& moves, double xScale);

    // The index of the move of moves (the same the index was built on)
    // nearest to (x, y), picture units, no farther than radius (mm); of moves
    // on top of each other the first one; -1 when there is none.
    std::int32_t NearestMove(const std::vector<PathMove>& moves, double x, double y,
                             double radius) const;

private:
    void Search(const std::vector<PathMove>& moves, std::size_t level, std::size_t node, double x,
                double y, double radius, std::int32_t& best, double& bestDistance) const;

    double xScale_ = 1.0;
    // levels_[0] boxes groups of kFan moves; levels_[k] groups of kFan boxes
    // of levels_[k - 1]; the last level has at most kFan boxes.
    std::vector<std::vector<Box>> levels_;
};

} // namespace preview
