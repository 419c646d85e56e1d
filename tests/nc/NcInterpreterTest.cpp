/*
 * Checks what loading a text records: the points, the extents, the modal state left behind, and
 * the fault for text that cannot be carried. Tables of texts feed the two parameterised suites,
 * and single tests cover state and limits that a table cannot show. Points are compared in path
 * units, 50 to the millimetre, through PointsOf(). The modal state lives outside the analyzer, so
 * within one test a text starts in the modes and at the position where the one before it ended.
 */
#include "NcTestText.h"
#include "support/ReadFile.h"

#include <limits>
#include <tuple>

namespace {

using nc_test::FreshModalState;
using nc_test::Loaded;

using Point = std::tuple<double, double, double>;

// Joins the three parallel arrays into tuples, so that whole paths compare with one == and print
// in full when they differ. PointCount() bounds the valid entries.
std::vector<Point> PointsOf(const nc::NcAnalyzer& a) {
    std::vector<Point> points;
    for (int i = 0; i < a.PointCount(); ++i)
        points.emplace_back(a.X()[i], a.Y()[i], a.Z()[i]);
    return points;
}

// A text that must load without a fault, even where it records no point at all.
struct PathCase {
    std::string text;
    // In path units, cut toward zero: X10.5 is 525, and X0.019 is 0.95 and so 0. Rapids leave no
    // point. An arc leaves one at each quadrant it crosses and one at its end: G02 X10 Y0 I5 J0
    // from the origin gives 250,250 and 500,0.
    std::vector<Point> points;
};
// PrintToString() quotes the text and escapes its line ends, which keeps a case on one line of the
// test output.
void PrintTo(const PathCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class InterpretTest : public FreshModalState, public ::testing::WithParamInterface<PathCase> {};

TEST_P(InterpretTest, RecordsPoints) {
    auto analyzer = Loaded(GetParam().text);
    EXPECT_EQ(PointsOf(*analyzer), GetParam().points);
    EXPECT_FALSE(analyzer->Fault().Found) << analyzer->Fault().Message;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Examples, InterpretTest,
    ::testing::Values(
        PathCase{"", {}},
        PathCase{"G00 X0 Y0\r\nG01 X10 Y5\r\nG01 X-3 Y7\r\n", {{500, 250, 0}, {-150, 350, 0}}},
        PathCase{"X10.5 Y2", {{525, 100, 0}}},
        PathCase{"G20\nX1\n", {{0, 0, 0}, {1270, 0, 0}}},
        PathCase{"X1 G20\n", {{50, 0, 0}}},
        PathCase{"G21 Z-0.5\n", {{0, 0, -25}}},
        PathCase{"X0.019 Y-0.019\n", {{0, 0, 0}}},    // truncated toward zero
        PathCase{"G00 X5\nG1 X7\n", {{350, 0, 0}}},  // codes are numbers: G1 is G01
        PathCase{"G001 X5\nX6\n", {{250, 0, 0}, {300, 0, 0}}}, // G001 is G1
        PathCase{"G02 X10 Y0 I5 J0\nG01 X2\n", {{250, 250, 0}, {500, 0, 0}, {100, 0, 0}}},
        PathCase{"X5 M30\nX1\n", {{50, 0, 0}}},      // M30 ends the block, not the mode
        PathCase{"X5 M02\n", {}},
        PathCase{"X5 M2\n", {}},                     // M2 is M02
        PathCase{"G04 P1\nX1\n", {{50, 0, 0}}},
        PathCase{"G17 G40 G49 G54 G61 G64 G80 G90 G91.1 G94\nX1\n", {{0, 0, 0}, {50, 0, 0}}},
        PathCase{"G4 P1\nG21 X1\nG91 X1\n", {{50, 0, 0}, {100, 0, 0}}},
        PathCase{"!ZZ100,200,300;", {{100, 200, 300}}},
        PathCase{"!ZZ100,200,300;X1\n", {{100, 200, 300}, {50, 0, 0}}}, // modal position unchanged
        PathCase{"!ZZ1.5,-2\n", {{1.5, -2, 0}}},                        // a missing value is 0
        PathCase{"!ZZ7\n", {{7, 0, 0}}},
        PathCase{"!ZZA1,2,3\n", {{1, 2, 3}}},   // only the first two letters after ! count
        PathCase{"!ZA1,2,3\n!VB1;\n^X5\n", {}},
        PathCase{"P1 X5\nB1 X5\nV2 X5\n", {}},
        PathCase{"F600\nS1000 M03\n", {{0, 0, 0}, {0, 0, 0}}},
        PathCase{"f600 x1\n", {{50, 0, 0}}},
        PathCase{"X 10 Y 2\n", {{500, 100, 0}}},   // a letter and its value may stand apart
        PathCase{"X\t1 ,Y, 2\n", {{50, 100, 0}}},
        PathCase{"G2 X10 Y0 R5\nM5\nS1000\nF300\nN1500 M05\nG1 X0\n",
                 {{250, 250, 0}, {500, 0, 0}, {0, 0, 0}}}, // no axis word under G2: no move
        PathCase{"G01 X1 G00 X2 Y3\nX4\n", {}}));
// clang-format on

TEST_F(FreshModalState, ModalStateCarriesToTheNextAnalysis) {
    // The analyzer is dropped at once; what counts is the state it leaves in NcModalState().
    Loaded("G20\nG00 X1 Y2 Z3\n");
    const nc::NcModal& modal = nc::NcModalState();
    EXPECT_EQ(modal.Mode, nc::NcMotionMode::Rapid);
    EXPECT_EQ(modal.UnitFactor, 25.4);
    // Positions are kept in path units, already converted: 1 inch * 25.4 * 50 = 1270.
    EXPECT_EQ(modal.X, 1270);
    EXPECT_EQ(modal.Y, 2540);
    EXPECT_EQ(modal.Z, 3810);
    // No G word: read in G00 and inches, from the position left behind.
    auto second = Loaded("X2\nG01 Y0\n");
    // X2 is still a rapid in inches, so it moves to 2540 without a point. G01 Y0 then records the
    // one point, with the Z of the first text.
    EXPECT_EQ(PointsOf(*second), (std::vector<Point>{{2540, 0, 3810}}));
    auto third = Loaded("G21 X1\n");
    // G21 changes how new values are read, not the position held: X1 is now 50, while Z stays at
    // 3810. The cutting mode comes from the second text.
    EXPECT_EQ(PointsOf(*third), (std::vector<Point>{{50, 0, 3810}}));
}

TEST_F(FreshModalState, Extents) {
    struct Case {
        std::string text;
        nc::NcExtents extents;
    };
    // The empty box: the minimum starts at the largest value and the maximum at the smallest, so
    // that the first point measured replaces both. "X1 Y1" alone still gives this box, because the
    // first recorded point is not measured.
    const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    // X100 Y100 would be 5000,5000 but comes first, so the maximum stays at 1000,600. Fractions of
    // !ZZ values are cut toward zero: 1.9 and -2.9 count as 1 and -2.
    const Case cases[] = {
        {"", {hi, hi, lo, lo}},
        {"X1 Y1\n", {hi, hi, lo, lo}},
        {"G00 X0 Y0\nG01 X10 Y5\nG01 X-3 Y7\n", {-150, 350, -150, 350}},
        {"X100 Y100\nX2 Y12\nX20 Y4\nX-1 Y-1.5\n", {-50, -75, 1000, 600}},
        {"!ZZ9,9,0;\n!ZZ1.9,-2.9,0;\n!ZZ3,4,0;\n", {1, -2, 3, 4}},
    };
    // The modal state runs on from case to case. That does no harm while the blocks name both X
    // and Y and no case ends in G00, G20 or G91; a new case has to keep to this.
    for (const Case& c : cases) {
        auto a = Loaded(c.text);
        nc::NcExtents e = a->GetExtents();
        EXPECT_EQ(e.MinX, c.extents.MinX) << c.text;
        EXPECT_EQ(e.MinY, c.extents.MinY) << c.text;
        EXPECT_EQ(e.MaxX, c.extents.MaxX) << c.text;
        EXPECT_EQ(e.MaxY, c.extents.MaxY) << c.text;
    }
}

struct FaultCase {
    std::string text;
    std::int32_t line;
    std::string phrase; // part of the message
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class InterpretFaultTest : public FreshModalState,
                           public ::testing::WithParamInterface<FaultCase> {};

// The texts sit just past the limits, such as 13 words where 12 fit or 28 characters where 27 do.
// Moving a limit therefore means changing its case too.
TEST_P(InterpretFaultTest, RefusesWhatCannotBeCarried) {
    auto analyzer = Loaded(GetParam().text);
    ASSERT_TRUE(analyzer->Fault().Found);
    EXPECT_EQ(analyzer->Fault().Line, GetParam().line);
    EXPECT_NE(analyzer->Fault().Message.find(GetParam().phrase), std::string::npos)
        << analyzer->Fault().Message;
    EXPECT_NE(analyzer->Fault().Message.find("Line " + std::to_string(GetParam().line) + " "),
              std::string::npos)
        << analyzer->Fault().Message;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Limits, InterpretFaultTest,
    ::testing::Values(
        FaultCase{"G01\nA1 B2 C3 D4 E5 F6 G7 H8 I9 J10 K11 L12 M13\n", 2, "more than 12 words"},
        FaultCase{"G01\r\nCOMMENT\r\n", 2, "more than 3 letters"},
        FaultCase{"G01\rX1\r\rABCD\r", 4, "more than 3 letters"},
        FaultCase{"X1;Y2;\nX" + std::string(28, '1') + "\n", 2, "more than 27 characters"},
        FaultCase{"!ZZ" + std::string(28, '1') + ",2,3;\n", 1, "longer than 27 characters"},
        FaultCase{std::string("G01\n\"a\0b\"\n", 10), 2, "NUL byte"},
        FaultCase{"G01 X1\n%\nG01 X2\n", 3, "text after a '%' line: the '%' on line 2 ends"},
        FaultCase{"%\nG01 X2\n%\nX3\n", 4, "text after a '%' line: the '%' on line 3 ends"},
        FaultCase{"X1\n\"\"\n\nM30\n", 2, "a quoted string in G-code"},
        FaultCase{"X1\nX99999999999\n", 2, "out of range"},
        FaultCase{"!ZZ1,-3000000000,0;\n", 1, "out of range"},
        FaultCase{"X1\nG01 X2 !ZZ1,2,3;\n", 2, "machine command follows"},
        FaultCase{"5!VB1;\n", 1, "machine command follows"},
        FaultCase{"M30 ^A\n", 1, "machine command follows"}));
// clang-format on

TEST_F(FreshModalState, BlockWithoutWordsEndsTheInterpretation) {
    auto a = Loaded("X10\n%\nX20\n%\n");
    // The point read before the '%' stays recorded although the text is refused, so a caller must
    // look at Fault() before using the path.
    EXPECT_EQ(PointsOf(*a), (std::vector<Point>{{500, 0, 0}}));
    ASSERT_TRUE(a->Fault().Found); // X20 would be lost
    EXPECT_EQ(a->Fault().Line, 3);
}

TEST_F(FreshModalState, MachineCommandsMayExceedTheRecord) {
    // Sent as written, so more words or longer values than a record holds are fine.
    auto a = Loaded("!XY1,2,3,4,5,6,7,8,9,10,11,12,13,14;\n!TXT" + std::string(40, '9') +
                    ";\n!ZZ1,2,3,4,5,6,7,8,9,10,11,12,13;\n");
    EXPECT_FALSE(a->Fault().Found) << a->Fault().Message;
    // The thirteen values after !ZZ still make one point, from the first three; the other two
    // commands make none.
    EXPECT_EQ(PointsOf(*a), (std::vector<Point>{{1, 2, 3}}));
}

// The counterpart of the test above that refuses X20: after a '%', lines that hold just a control
// character, blanks or a comment lose nothing.
TEST_F(FreshModalState, TrailingBlocksWithoutWordsAreNoFault) {
    auto a = Loaded("X1\nX2\n%\n\x1a \r\n% (end)\n");
    EXPECT_FALSE(a->Fault().Found) << a->Fault().Message;
    EXPECT_EQ(a->PointCount(), 2);
}

TEST_F(FreshModalState, MorePointsThanThePathHolds) {
    std::string text;
    // The moves all go to the same place, yet each adds a point, as repeated positions are not
    // merged. One point a line makes the line number of the overflow easy to tell.
    for (int i = 0; i < nc::NcPath::kMaxPoints; ++i)
        text += "X1\n";
    auto full = Loaded(text);
    EXPECT_FALSE(full->Fault().Found);
    EXPECT_EQ(full->PointCount(), nc::NcPath::kMaxPoints);
    text += "X1\n";
    auto over = Loaded(text);
    ASSERT_TRUE(over->Fault().Found);
    EXPECT_EQ(over->Fault().Line, nc::NcPath::kMaxPoints + 1);
    // The point too many is dropped, not written past the end or over an earlier one.
    EXPECT_EQ(over->PointCount(), nc::NcPath::kMaxPoints);
}

TEST_F(FreshModalState, RecordsThePathOfAFixtureJob) {
    const std::string bytes = ReadTestData("nc/plate.nc");
    // Stops here if the fixture could not be read, since an empty text would make the checks below
    // misleading.
    ASSERT_FALSE(bytes.empty());
    nc::NcAnalyzer a;
    ASSERT_EQ(a.LoadText(bytes.data(), bytes.size()), 1);
    EXPECT_FALSE(a.Fault().Found);
    EXPECT_EQ(a.TextLength(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_GT(a.PointCount(), 1);
}

} // namespace
