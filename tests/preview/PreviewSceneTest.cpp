// The picture's geometry as numbers: moves, extents, plate, probe points and
// the unwrapped ring, from small NC texts.
#include "preview/PreviewScene.h"

#include "nc/NcModalState.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using preview::BuildPreviewScene;
using preview::PreviewScene;

// The first point never counts for the extents; these give 2, 4 .. 22, 14 mm
// (path units 100, 200, 1100, 700).
const std::string kPlate = "G01 X0 Y0\r\nG01 X2 Y4 F600\r\nG01 X22 Y14\r\nG00 X0 Y0\r\n";
// Extents 5, 2 .. 25, 12 mm (path units 250, 100, 1250, 600): centre 15, 7.
const std::string kRing = "X0 Y0\nX5 Y2\nX25 Y12\n";

// The arguments are plain list positions; -1 stands for nothing chosen in the cases below.
job::JobSettings Settings(int model, int vise, int measure) {
    job::JobSettings s;
    s.ModelIndex = model;
    s.ViseIndex = vise;
    s.MeasureIndex = measure;
    s.FeedRateText = "10mm/s";
    return s;
}

job::JobSettings Ring(int model, int vise, double size) {
    job::JobSettings s = Settings(model, vise, 0);
    s.RingSize = size;
    return s;
}

class PreviewSceneTest : public ::testing::Test {
protected:
    // kRing has no G word at all, so its lines are cuts only while the shared state holds its
    // default, linear motion. A G00 left over from another test would turn them into rapids.
    void SetUp() override { nc::NcModalState() = nc::NcModal{}; }
};

TEST_F(PreviewSceneTest, FlatJobHasItsMovesExtentsAndPlate) {
    PreviewScene scene = BuildPreviewScene(Settings(0, 0, 0), kPlate, "30x20");
    ASSERT_EQ(scene.Moves.size(), 3u); // X0 Y0 from 0, 0 moves nowhere
    EXPECT_EQ(scene.Moves[0].Kind, nc::NcMotionKind::Cut);
    // Lines count from 1 and include those that make no move, so the first move comes from the
    // second line.
    EXPECT_EQ(scene.Moves[0].Line, 2);
    EXPECT_DOUBLE_EQ(scene.Moves[1].StartX, 2.0);
    EXPECT_DOUBLE_EQ(scene.Moves[1].EndX, 22.0);
    EXPECT_DOUBLE_EQ(scene.Moves[1].EndY, 14.0);
    EXPECT_EQ(scene.Moves[2].Kind, nc::NcMotionKind::Rapid);
    ASSERT_TRUE(scene.HasExtents);
    // The rapid back to 0, 0 records no point; otherwise the left and bottom edges would be 0.
    EXPECT_DOUBLE_EQ(scene.Extents.Left, 2.0);
    EXPECT_DOUBLE_EQ(scene.Extents.Bottom, 4.0);
    EXPECT_DOUBLE_EQ(scene.Extents.Right, 22.0);
    EXPECT_DOUBLE_EQ(scene.Extents.Top, 14.0);
    EXPECT_DOUBLE_EQ(scene.ExtentsWidth, 20.0);
    EXPECT_DOUBLE_EQ(scene.ExtentsHeight, 10.0);
    ASSERT_TRUE(scene.Plate.has_value());
    EXPECT_EQ(scene.Plate->Right, 30.0);
    EXPECT_EQ(scene.Plate->Top, 20.0);
    EXPECT_TRUE(scene.ProbePoints.empty()); // "N/A" measures nothing
    EXPECT_FALSE(scene.Ring.has_value());
    EXPECT_TRUE(scene.Note.empty());
}

// The text switches to inches, to rapid motion and to another X. If any of these stayed behind,
// the next text read would start from them, so building a picture must put the state back.
TEST_F(PreviewSceneTest, PictureLeavesTheModalStateAsItWas) {
    BuildPreviewScene(Settings(0, 0, 0), "G20\nG00 X1\n", "");
    EXPECT_EQ(nc::NcModalState().Mode, nc::NcMotionMode::Linear);
    EXPECT_EQ(nc::NcModalState().UnitFactor, 1.0);
    EXPECT_EQ(nc::NcModalState().X, 0.0);
}

struct ProbeCase {
    const char* Name;
    int Measure;
    int Vise;
    std::vector<std::pair<double, double>> Points; // mm
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.Name; }

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class ProbePointTest : public PreviewSceneTest, public ::testing::WithParamInterface<ProbeCase> {};

// Height probes the corners of the extents (!MH), Slope also the middles of
// their edges (!MF), in the order the commands carry them.
TEST_P(ProbePointTest, PointsOfTheMeasurementCommands) {
    const ProbeCase& c = GetParam();
    job::JobSettings s = Settings(0, c.Vise, c.Measure);
    // The flat cases do not depend on it, but the ring case does: without a size the job would be
    // treated as flat, and the case would not test a ring.
    s.RingSize = 50;
    PreviewScene scene = BuildPreviewScene(s, kPlate, "");
    std::vector<std::pair<double, double>> points;
    for (const preview::Point& p : scene.ProbePoints)
        points.emplace_back(p.X, p.Y);
    EXPECT_EQ(points, c.Points);
}

// Anticlockwise from the bottom left corner of the extents.
const std::vector<std::pair<double, double>> kCorners = {{2, 4}, {22, 4}, {22, 14}, {2, 14}};
// After the corners come the middles of the left, right, bottom and top edges: (4 + 14) / 2 = 9
// for the upright ones and (2 + 22) / 2 = 12 for the level ones.
const std::vector<std::pair<double, double>> kCornersAndMiddles = {
    {2, 4}, {22, 4}, {22, 14}, {2, 14}, {2, 9}, {22, 9}, {12, 4}, {12, 14}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Measurements, ProbePointTest,
    ::testing::Values(ProbeCase{"HeightOnFlat", 1, 0, kCorners},
                      ProbeCase{"SlopeOnFlat", 2, 0, kCornersAndMiddles},
                      ProbeCase{"SlopeWithNoVise", 2, -1, kCornersAndMiddles},
                      ProbeCase{"NotMeasured", 0, 0, {}},
                      ProbeCase{"NoneChosen", -1, 0, {}},
                      ProbeCase{"RingIsNotProbed", 2, 2, {}}),
    CaseName());
// clang-format on

struct RingCase {
    const char* Name;
    job::JobSettings Settings;
    // Angles and axis positions of the ends of the two cutting moves.
    double FirstAngle, FirstAxis, SecondAngle, SecondAxis;
    // Left is the smaller angle even when the ring is mirrored. With 50 mm around, the first end
    // then lies at 180 and the second at 36, but the extents still run from 36 to 180.
    double Left, Right; // of the extents, degrees
};

void PrintTo(const RingCase& c, std::ostream* os) { *os << c.Name; }

class RingUnwrapTest : public PreviewSceneTest, public ::testing::WithParamInterface<RingCase> {};

// X over the circumference times 360, mirrored about the centre of the
// extents (15, 7 mm) except on the ZK-7's rotary vise.
TEST_P(RingUnwrapTest, AnglesAroundTheRing) {
    const RingCase& c = GetParam();
    PreviewScene scene = BuildPreviewScene(c.Settings, kRing, "ring");
    ASSERT_TRUE(scene.Ring.has_value());
    EXPECT_FALSE(scene.Plate.has_value());
    ASSERT_EQ(scene.Moves.size(), 2u);
    // The angles come from a division by the circumference, so they are compared within a small
    // tolerance.
    EXPECT_NEAR(scene.Moves[0].EndX, c.FirstAngle, 1e-9);
    EXPECT_NEAR(scene.Moves[0].EndY, c.FirstAxis, 1e-9);
    EXPECT_NEAR(scene.Moves[1].EndX, c.SecondAngle, 1e-9);
    EXPECT_NEAR(scene.Moves[1].EndY, c.SecondAxis, 1e-9);
    EXPECT_NEAR(scene.Extents.Left, c.Left, 1e-9);
    EXPECT_NEAR(scene.Extents.Right, c.Right, 1e-9);
    // Mirroring about the centre of the extents swaps the ends but keeps the edges, so these two
    // values hold for mirrored and unmirrored cases alike.
    EXPECT_NEAR(scene.Extents.Bottom, 2.0, 1e-9);
    EXPECT_NEAR(scene.Extents.Top, 12.0, 1e-9);
    // The width stays in mm while the extents are in degrees. XScale() is the mm in one degree and
    // links the two: (180 - 36) * 50 / 360 = 20.
    EXPECT_DOUBLE_EQ(scene.ExtentsWidth, 20.0);
    EXPECT_DOUBLE_EQ(scene.XScale(), c.Settings.RingSize / 360);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Vises, RingUnwrapTest,
    ::testing::Values(
        // Mirrored: X5 -> 25 -> 180 degrees, X25 -> 5 -> 36; Y2 -> 12, Y12 -> 2.
        RingCase{"RotaryOnZk9Mirrored", Ring(0, 2, 50), 180, 12, 36, 2, 36, 180},
        RingCase{"RotaryOnZk7NotMirrored", Ring(1, 2, 50), 36, 2, 180, 12, 36, 180},
        RingCase{"InsideOnZk7Mirrored", Ring(1, 3, 50), 180, 12, 36, 2, 36, 180},
        RingCase{"InsideOnBl40Mirrored", Ring(2, 3, 100), 90, 12, 18, 2, 18, 90}),
    CaseName());
// clang-format on

TEST_F(PreviewSceneTest, RingWithoutSizeIsShownFlatWithANote) {
    // With a circumference of 0 there is no angle to compute, since X is divided by it. The moves
    // stay in mm and unmirrored, so X25 still ends at 25.
    PreviewScene scene = BuildPreviewScene(Ring(0, 2, 0), kRing, "ring");
    EXPECT_FALSE(scene.Ring.has_value());
    EXPECT_FALSE(scene.Note.empty());
    ASSERT_EQ(scene.Moves.size(), 2u);
    EXPECT_DOUBLE_EQ(scene.Moves[1].EndX, 25.0);
}

TEST_F(PreviewSceneTest, OnePointHasNoExtents) {
    // The only recorded point is the first, which does not count. A measurement is chosen here,
    // but without extents it has no corners to probe. The move from 0, 0 to 5, 5 is drawn all the
    // same.
    PreviewScene scene = BuildPreviewScene(Settings(0, 0, 2), "G01 X5 Y5\n", "");
    EXPECT_FALSE(scene.HasExtents);
    EXPECT_TRUE(scene.ProbePoints.empty());
    EXPECT_EQ(scene.Moves.size(), 1u);
}

TEST_F(PreviewSceneTest, BoundsHoldPathPlateAndRingSeams) {
    PreviewScene flat = BuildPreviewScene(Settings(0, 0, 0), kPlate, "30x20");
    preview::Box b = flat.Bounds();
    EXPECT_EQ(b.Left, 0.0);
    // The path ends at 22, 14, so 30 and 20 can come only from the plate.
    EXPECT_EQ(b.Right, 30.0);
    EXPECT_EQ(b.Top, 20.0);
    PreviewScene ring = BuildPreviewScene(Ring(0, 2, 50), kRing, "ring");
    EXPECT_EQ(ring.Bounds().Left, 0.0);
    // The cuts reach no farther than 180 degrees, but the bounds take in the full turn from seam
    // to seam.
    EXPECT_EQ(ring.Bounds().Right, 360.0);
}

} // namespace
