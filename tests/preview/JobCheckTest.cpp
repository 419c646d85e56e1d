// The check before a job is sent: plates, rings and jobs with the findings
// each gives, and the geometry a finding names.
#include "preview/JobCheck.h"

#include "nc/NcModalState.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using preview::CheckJob;
using preview::CheckKind;
using preview::JobCheck;

// The common base of the cases: one model and the flat vise, with only the surface measurement
// left to the caller.
job::JobSettings Flat(int measure) {
    job::JobSettings s;
    s.ModelIndex = job::kModelZk9;
    s.ViseIndex = job::kViseFlat;
    s.MeasureIndex = measure;
    s.FeedRateText = "10mm/s";
    return s;
}

// The size is the length around the ring in mm, not its diameter, so it compares directly with the
// length of the text along X.
job::JobSettings Ring(int vise, double circumference) {
    job::JobSettings s = Flat(job::kMeasureNone);
    s.ViseIndex = vise;
    s.RingSize = circumference;
    return s;
}

// A line cut from (x0, y0) to (x1, y1) between a rapid to its start and one
// back to the origin. Rapids record no point and the first recorded point
// never counts, so its start is recorded twice: the extents (and with them
// the probe points) are then the line's.
std::string Line(double x0, double y0, double x1, double y1) {
    // to_string writes six decimals, so 60.04 becomes X60.040000 and the small margins in the
    // table survive.
    const std::string start = "X" + std::to_string(x0) + " Y" + std::to_string(y0);
    // The two lines without a G word go on with the G01 before them. Line(5, 2, 62, 18) thus goes
    // by rapid to 5, 2, names that point twice as a cut, cuts to 62, 18 and returns by rapid.
    return "G00 " + start + "\nG01 " + start + " F600\n" + start + "\nX" + std::to_string(x1) +
           " Y" + std::to_string(y1) + "\nG00 X0 Y0\n";
}

// Checked tells a job that passed from one that could not be checked: both have an empty list of
// sentences. SizeField is the text of the size as entered, and the sentences are expected in the
// order of the findings.
struct CheckCase {
    std::string Name;
    job::JobSettings Settings;
    std::string SizeField;
    std::string NcText;
    bool Checked;
    std::vector<std::string> Sentences;
};

// googletest finds this overload by the type of its argument and prints the name in place of the
// raw bytes of the case.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.Name; }

class JobCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    // NcModalState() hands out a reference to shared state, so without this reset a case could
    // start in the motion mode or position that an earlier test left there.
    void SetUp() override { nc::NcModalState() = nc::NcModal{}; }
};

TEST_P(JobCheckTest, GivesTheFindingsOfItsPlateOrRing) {
    const CheckCase& c = GetParam();
    const JobCheck check = CheckJob(c.Settings, c.NcText, c.SizeField);
    EXPECT_EQ(check.Checked, c.Checked);
    std::vector<std::string> sentences;
    // The findings are read directly because Sentences() stops at a maximum and could hide one too
    // many. Comparing the vectors checks number, order and wording together.
    for (const auto& finding : check.Findings)
        sentences.push_back(finding.Sentence);
    EXPECT_EQ(sentences, c.Sentences);
}

// I20 J0 puts the centre at 30, 10 with a radius of 20. Clockwise from the left end, the arc
// passes over 30, 30, although both its ends lie at Y = 10, so only a check of the curve itself
// finds the height of 30.
const std::string kHalfCircleUp = "G00 X10 Y10\nG02 X50 Y10 I20 J0 F600\nG00 X0 Y0\n";

// The cases fix the tolerance from both sides: 0.04 mm over an edge passes and 0.1 mm is reported.
// On a ring, 62.8 mm of text on 62.8 mm around just fits. The case beyond one turn cuts only 20 mm
// on a 50 mm ring, so its ends do not overlap, but X-290 lies 290 / 50 * 360 = 2088 degrees from
// zero.
INSTANTIATE_TEST_SUITE_P(
    Table, JobCheckTest,
    ::testing::Values(
        CheckCase{"Inside", Flat(0), "60x20", Line(5, 2, 55, 18), true, {}},
        CheckCase{"JustInsideRight", Flat(0), "60x20", Line(5, 2, 60.04, 18), true, {}},
        CheckCase{
            "JustInsideLeftAndBottom", Flat(0), "60x20", Line(-0.04, -0.04, 30, 10), true, {}},
        CheckCase{"JustOutsideRight",
                  Flat(0),
                  "60x20",
                  Line(5, 2, 60.1, 18),
                  true,
                  {"The job reaches X = 60.1 mm; the plate is 60 mm wide."}},
        CheckCase{"ReachesSixtyTwo",
                  Flat(0),
                  "60x20",
                  Line(5, 2, 62, 18),
                  true,
                  {"The job reaches X = 62.0 mm; the plate is 60 mm wide."}},
        CheckCase{"OutsideOnTheLeftAndTop",
                  Flat(0),
                  "60X20",
                  Line(-2, 2, 30, 22.5),
                  true,
                  {"The job reaches Y = 22.5 mm; the plate is 20 mm high.",
                   "The job reaches X = -2.0 mm; the plate begins at X = 0."}},
        CheckCase{"ArcBulgesOverTheTop",
                  Flat(0),
                  "60x25",
                  kHalfCircleUp,
                  true,
                  {"The job reaches Y = 30.0 mm; the plate is 25 mm high."}},
        CheckCase{"ProbePointOutside",
                  Flat(job::kMeasureHeight),
                  "60x20",
                  Line(5, 2, 61, 18),
                  true,
                  {"The job reaches X = 61.0 mm; the plate is 60 mm wide.",
                   "The surface measurement probes X = 61.0 mm, Y = 2.0 mm, off the 60 x 20 mm "
                   "plate."}},
        CheckCase{"NoPlateSizeNoCheck", Flat(0), "N/A", Line(5, 2, 620, 18), false, {}},
        CheckCase{"RingJustInside",
                  Ring(job::kViseRotary, 62.8),
                  "62.8",
                  Line(-31.4, 2, 31.4, 2),
                  true,
                  {}},
        CheckCase{"RingOverlap",
                  Ring(job::kViseRotary, 62.8),
                  "62.8",
                  Line(-35, 2, 35, 2),
                  true,
                  {"The text is 70.0 mm long around the ring; the ring is 62.8 mm around, so its "
                   "ends overlap."}},
        CheckCase{"InsideRingOverlap",
                  Ring(job::kViseInside, 50),
                  "50",
                  Line(-30, 2, 30, 2),
                  true,
                  {"The text is 60.0 mm long around the ring; the ring is 50.0 mm around, so its "
                   "ends overlap."}},
        CheckCase{"RingBeyondOneTurn",
                  Ring(job::kViseRotary, 50),
                  "50",
                  "G00 X-290 Y2\nG01 X-270 Y2 F600\n",
                  true,
                  {"The rewrite turns the ring to A = 2088.0 degrees, beyond one turn."}},
        CheckCase{"RingWithoutSizeNoCheck",
                  Ring(job::kViseRotary, 0),
                  "0",
                  Line(-35, 2, 35, 2),
                  false,
                  {}}),
    CaseName());

// The rapid to 5, 2 is move 0, and the two lines that repeat this point move nowhere and add none.
// The cut to X62 is move 1. The rapid back is move 2 and crosses the right side as well, so it is
// named although it cuts nothing.
TEST(JobCheckGeometry, AnOffPlateFindingNamesTheMovesThatCrossItsSide) {
    nc::NcModalState() = nc::NcModal{};
    const JobCheck check = CheckJob(Flat(0), Line(5, 2, 62, 18), "60x20");
    ASSERT_EQ(check.Findings.size(), 1u);
    EXPECT_EQ(check.Findings[0].Kind, CheckKind::OffPlate);
    EXPECT_EQ(check.Findings[0].Side, preview::PlateSide::Right);
    EXPECT_EQ(check.Findings[0].Moves, (std::vector<std::size_t>{1, 2}));
}

// The off-plate finding comes first, so the probe finding is number 1. Its sentence in the table
// names only the first point, 61, 2, whereas Points holds both that one and 61, 18.
TEST(JobCheckGeometry, AProbeFindingNamesEveryProbePointOffThePlate) {
    nc::NcModalState() = nc::NcModal{};
    const JobCheck check = CheckJob(Flat(job::kMeasureHeight), Line(5, 2, 61, 18), "60x20");
    ASSERT_EQ(check.Findings.size(), 2u);
    EXPECT_EQ(check.Findings[1].Kind, CheckKind::ProbeOffPlate);
    ASSERT_EQ(check.Findings[1].Points.size(), 2u); // the two right-hand corners
    EXPECT_DOUBLE_EQ(check.Findings[1].Points[0].X, 61.0);
    EXPECT_DOUBLE_EQ(check.Findings[1].Points[1].Y, 18.0);
}

TEST(JobCheckGeometry, ARingOverlapSpansFromOneTurnPastTheStartToTheEnd) {
    nc::NcModalState() = nc::NcModal{};
    const JobCheck check = CheckJob(Ring(job::kViseRotary, 60), Line(-35, 2, 35, 2), "60");
    ASSERT_EQ(check.Findings.size(), 1u);
    // An ASSERT, because the next lines dereference the optional.
    ASSERT_TRUE(check.Findings[0].Overlap.has_value());
    // 70 mm on a 60 mm ring: 420 degrees, of which the last 60 lie over the first.
    EXPECT_NEAR(check.Findings[0].Overlap->To - check.Findings[0].Overlap->From, 60.0, 1e-9);
}

// The extents -3, -3 to 70, 30 pass all four sides of the plate, which makes four findings, and
// the probe points off it share a fifth. Findings keeps all five. Only the list for display is
// cut, from its end, so the order of the findings decides what is shown.
TEST(JobCheckGeometry, AtMostThreeSentencesAreShown) {
    nc::NcModalState() = nc::NcModal{};
    const JobCheck check = CheckJob(Flat(job::kMeasureHeight), Line(-3, -3, 70, 30), "60x20");
    EXPECT_EQ(check.Findings.size(), 5u);
    EXPECT_EQ(check.Sentences().size(), preview::kCheckSentencesShown);
    EXPECT_EQ(check.Sentences()[0], check.Findings[0].Sentence);
}

} // namespace
