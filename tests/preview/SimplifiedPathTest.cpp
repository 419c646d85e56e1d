#include "preview/SimplifiedPath.h"
#include "PathMoves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using nc::NcMotionKind;
using preview::PathMove;
using preview::SimplifiedPath;

// A line of count steps of step mm along X from (x, y).
std::vector<PathMove> Steps(int count, double step, double x = 0, double y = 0) {
    std::vector<PathMove> moves;
    for (int i = 0; i < count; ++i)
        moves.push_back(Move(NcMotionKind::Cut, x + i * step, y, x + (i + 1) * step, y, i + 1));
    return moves;
}

TEST(SimplifiedPath, StepsShorterThanTheToleranceAreMerged) {
    SimplifiedPath path(Steps(1000, 0.001), 0.1, 1.0);
    ASSERT_EQ(path.Runs().size(), 1u);
    // One vertex per 0.1 mm of the 1 mm line, plus its start.
    EXPECT_EQ(path.Vertices().size(), 11u);
    EXPECT_DOUBLE_EQ(path.Vertices().front().X, 0.0);
    EXPECT_NEAR(path.Vertices().back().X, 1.0, 1e-9);
    // Only the last step, to the line's end, may be shorter.
    for (std::size_t i = 1; i + 1 < path.Vertices().size(); ++i)
        EXPECT_GE(path.Vertices()[i].X - path.Vertices()[i - 1].X, 0.1 - 1e-9);
}

TEST(SimplifiedPath, StepsLongerThanTheToleranceAreKept) {
    SimplifiedPath path(Steps(10, 1.0), 0.1, 1.0);
    EXPECT_EQ(path.Vertices().size(), 11u);
}

TEST(SimplifiedPath, RapidsCutsAndGapsStartNewRuns) {
    std::vector<PathMove> moves = {
        Move(NcMotionKind::Rapid, 0, 0, 5, 0, 1), Move(NcMotionKind::Cut, 5, 0, 5, 5, 2),
        Move(NcMotionKind::Cut, 5, 5, 0, 5, 3), Move(NcMotionKind::Cut, 9, 9, 9, 0, 4)}; // jumps
    SimplifiedPath path(moves, 0.01, 1.0);
    ASSERT_EQ(path.Runs().size(), 3u);
    EXPECT_TRUE(path.Runs()[0].Rapid);
    EXPECT_FALSE(path.Runs()[1].Rapid);
    EXPECT_EQ(path.Runs()[1].FirstMove, 1u);
    EXPECT_EQ(path.Runs()[1].LastMove, 2u);
    EXPECT_EQ(path.Runs()[1].End - path.Runs()[1].Begin, 3u);
    EXPECT_EQ(path.Runs()[2].FirstMove, 3u);
    EXPECT_EQ(path.Runs()[1].Bounds.Right, 5.0);
}

TEST(SimplifiedPath, LongPathsAreCutIntoBoundedRuns) {
    SimplifiedPath path(Steps(10000, 1.0), 0.5, 1.0);
    ASSERT_GT(path.Runs().size(), 1u);
    for (const auto& run : path.Runs()) {
        EXPECT_LE(run.End - run.Begin, SimplifiedPath::kRunVertices + 1);
        EXPECT_LE(run.LastMove - run.FirstMove, SimplifiedPath::kRunMoves);
    }
    // Each run starts where the one before it ended.
    const auto& runs = path.Runs();
    for (std::size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(path.Vertices()[runs[i].Begin].X, path.Vertices()[runs[i - 1].End - 1].X);
}

TEST(SimplifiedPath, ArcsBecomeChordsCloseToTheCircle) {
    // A quarter circle of radius 10 around the origin, counter-clockwise.
    PathMove arc = Move(NcMotionKind::ArcCounterClockwise, 10, 0, 0, 10, 1);
    const double tolerance = 0.1;
    SimplifiedPath path({arc}, tolerance, 1.0);
    const auto& v = path.Vertices();
    const int chords =
        static_cast<int>(std::ceil((std::numbers::pi / 2) / (2 * std::acos(1 - tolerance / 20))));
    ASSERT_EQ(static_cast<int>(v.size()), chords + 1);
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(std::hypot(v[i].X, v[i].Y), 10.0, 1e-9) << i;
        EXPECT_GE(v[i].X, -1e-9);
        EXPECT_GE(v[i].Y, -1e-9);
    }
    // The middle of each chord strays less than half the tolerance.
    for (std::size_t i = 1; i < v.size(); ++i)
        EXPECT_LT(10.0 - std::hypot((v[i].X + v[i - 1].X) / 2, (v[i].Y + v[i - 1].Y) / 2),
                  tolerance / 2 + 1e-9);
}

TEST(SimplifiedPath, ClockwiseArcGoesTheOtherWayAndAClosedArcIsACircle) {
    PathMove cw = Move(NcMotionKind::ArcClockwise, 10, 0, 0, 10, 1);
    SimplifiedPath three({cw}, 0.1, 1.0);
    bool belowAxis = false;
    for (const auto& p : three.Vertices())
        belowAxis = belowAxis || p.Y < -5;
    EXPECT_TRUE(belowAxis); // three quarters, through the lower half

    PathMove circle = Move(NcMotionKind::ArcCounterClockwise, 10, 0, 10, 0, 1);
    SimplifiedPath whole({circle}, 0.1, 1.0);
    EXPECT_NEAR(whole.Runs()[0].Bounds.Left, -10.0, 0.1);
    EXPECT_NEAR(whole.Runs()[0].Bounds.Bottom, -10.0, 0.1);
}

TEST(SimplifiedPath, ArcsOfARingAreRoundInMillimetres) {
    // Picture X in degrees at 0.5 mm per degree: a circle of radius 10 mm
    // spans 40 degrees across.
    PathMove arc = Move(NcMotionKind::ArcCounterClockwise, 40, 0, 40, 0, 1);
    arc.CentreX = 20;
    SimplifiedPath path({arc}, 0.05, 0.5);
    EXPECT_NEAR(path.Runs()[0].Bounds.Right - path.Runs()[0].Bounds.Left, 40.0, 0.1);
    EXPECT_NEAR(path.Runs()[0].Bounds.Top - path.Runs()[0].Bounds.Bottom, 20.0, 0.05);
}

} // namespace
