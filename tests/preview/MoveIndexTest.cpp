/*
 * Compares the index with a plain search through the whole list, on generated jobs and random
 * points, so that any shortcut the index takes must give the same answer. The same vector goes to
 * the constructor and to each query, and a result is a position in that vector, or -1 for nothing
 * near. Points worked out by hand then cover ties, very short moves beside long ones, and searches
 * that find nothing.
 */
#include "preview/MoveIndex.h"
#include "PathMoves.h"
#include "preview/SimplifiedPath.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using nc::NcMotionKind;
using preview::MoveIndex;
using preview::PathMove;

// Every move looked at: the nearest within radius, the first of equals.
std::int32_t EveryMove(const std::vector<PathMove>& moves, double x, double y, double radius,
                       double xScale) {
    std::int32_t best = -1;
    // Starting from the radius lets one comparison do two jobs: a move must be strictly nearer
    // than the radius to count at all, and strictly nearer than the best so far to replace it. A
    // later move at an equal distance therefore never wins.
    double bestDistance = radius;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const double d = preview::DistanceToMove(moves[i], x, y, xScale);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::int32_t>(i);
        }
    }
    return best;
}

// Moves is a function and not a list, so a job is built only when its test runs.
struct IndexCase {
    const char* Name;
    std::vector<PathMove> (*Moves)();
    double XScale;
};

// Each move starts where the one before ended and may cross the whole 100 mm square. The fixed
// seed repeats the job from run to run. Another standard library may draw other numbers, which
// does no harm because the expected result is computed from the same moves.
std::vector<PathMove> LongRandomMoves() {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> at(0, 100);
    std::vector<PathMove> moves;
    double x = 0, y = 0;
    for (int i = 0; i < 3000; ++i) {
        const double nx = at(random), ny = at(random);
        moves.push_back(Move(i % 7 ? NcMotionKind::Cut : NcMotionKind::Rapid, x, y, nx, ny, i + 1));
        x = nx;
        y = ny;
    }
    return moves;
}

// Each step starts again at the height of its row, so the moves are separate slanted strokes, 1 mm
// wide and 0.5 mm high. The position in the list is row * 100 + step.
std::vector<PathMove> Hatch() {
    std::vector<PathMove> moves;
    for (int row = 0; row < 40; ++row)
        for (int step = 0; step < 100; ++step)
            moves.push_back(Move(NcMotionKind::Cut, step, row * 2.5, step + 1, row * 2.5 + 0.5,
                                 row * 100 + step + 1));
    return moves;
}

std::vector<PathMove> Arcs() {
    std::vector<PathMove> moves;
    for (int i = 0; i < 500; ++i) {
        // Both kinds run from 10 mm right of the centre to 10 mm above it. Counterclockwise that
        // is a quarter circle, but clockwise it is the other three quarters, which reach far
        // outside the box around the two ends.
        PathMove m = Move(i % 2 ? NcMotionKind::ArcClockwise : NcMotionKind::ArcCounterClockwise,
                          i * 0.4 + 10, 0, i * 0.4, 10, i + 1);
        m.CentreX = static_cast<float>(i * 0.4);
        m.CentreY = 0;
        moves.push_back(m);
    }
    return moves;
}

class MoveIndexCases : public testing::TestWithParam<IndexCase> {};

TEST_P(MoveIndexCases, FindsTheSameMoveAsLookingAtEveryMove) {
    const std::vector<PathMove> moves = GetParam().Moves();
    const double xScale = GetParam().XScale;
    const MoveIndex index(moves, xScale);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(-5, 105);
    int found = 0;
    for (int i = 0; i < 400; ++i) {
        // Dividing by the scale stretches the range to the width of the job: at 0.5 the points
        // fall between -10 and 210, and the arc centres between 0 and 199.6.
        const double x = at(random) / xScale, y = at(random), radius = i % 2 ? 0.3 : 2.0;
        const std::int32_t expected = EveryMove(moves, x, y, radius, xScale);
        EXPECT_EQ(index.NearestMove(moves, x, y, radius), expected) << x << ", " << y;
        found += expected >= 0;
    }
    EXPECT_GT(found, 20); // the points do fall on moves
}

INSTANTIATE_TEST_SUITE_P(Jobs, MoveIndexCases,
                         testing::Values(IndexCase{"LongRandomMoves", LongRandomMoves, 1.0},
                                         IndexCase{"Hatch", Hatch, 1.0},
                                         IndexCase{"ArcsAroundARing", Arcs, 0.5}),
                         [](const testing::TestParamInfo<IndexCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(MoveIndex, FindsTheMoveUnderAPointAmongTinyAndLongMoves) {
    std::vector<PathMove> moves;
    for (int i = 0; i < 100; ++i) // 0 .. 0.1 mm at y 0
        moves.push_back(Move(NcMotionKind::Cut, i * 0.001, 0, (i + 1) * 0.001, 0, i + 1));
    moves.push_back(Move(NcMotionKind::Cut, 0.1, 0, 0.1, 5, 101));  // up
    moves.push_back(Move(NcMotionKind::Rapid, 0.1, 5, 20, 5, 102)); // across
    const MoveIndex index(moves, 1.0);
    // Move 50 runs from 0.050 to 0.051, so the point lies 0.01 above its middle. Its neighbours
    // are within the radius too, but slightly farther away.
    EXPECT_EQ(index.NearestMove(moves, 0.0505, 0.01, 0.1), 50);
    EXPECT_EQ(index.NearestMove(moves, 0.15, 2.5, 0.1), 100);
    EXPECT_EQ(index.NearestMove(moves, 10, 5.05, 0.1), 101);
    // The rapid is 2.5 away and the upward move 9.9, although the point lies inside the box around
    // the whole path.
    EXPECT_EQ(index.NearestMove(moves, 10, 2.5, 0.1), -1);
}

TEST(MoveIndex, OfMovesOnTopOfEachOtherFindsTheFirst) {
    std::vector<PathMove> moves = Hatch();
    // The copy becomes number 4000 and lies exactly on number 1234, so only the rule for ties can
    // decide between them.
    moves.push_back(moves[1234]);
    const MoveIndex index(moves, 1.0);
    const PathMove& m = moves[1234];
    EXPECT_EQ(index.NearestMove(moves, (m.StartX + m.EndX) / 2.0, (m.StartY + m.EndY) / 2.0, 0.1),
              1234);
}

TEST(MoveIndex, FindsNothingWithoutMovesOrFarFromThem) {
    const std::vector<PathMove> none;
    EXPECT_EQ(MoveIndex(none, 1.0).NearestMove(none, 0, 0, 10), -1);
    const std::vector<PathMove> hatch = Hatch();
    // The top of the hatch is at 39 * 2.5 + 0.5 = 98, which leaves 102 to the point against a
    // radius of 10.
    EXPECT_EQ(MoveIndex(hatch, 1.0).NearestMove(hatch, 50, 200, 10), -1);
}

} // namespace
