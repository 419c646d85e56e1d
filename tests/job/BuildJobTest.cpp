/*
 * Feeds NC text and job settings to job::BuildJob and checks the complete job text on success, or
 * the error message and unchanged modal state on refusal. Small builder functions make the
 * settings, tables of named cases pair them with input and expected output, and one parameterized
 * test body per table runs each row. Longer jobs come from file pairs on disk, which are read and
 * compared whole. The modal state behind nc::NcModalState() outlives a BuildJob call, so each test
 * assigns a fresh nc::NcModal before its first build.
 */
#include "job/BuildJob.h"

#include "nc/NcModalState.h"
#include "support/CaseName.h"
#include "support/ReadFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using job::BuildJob;
using job::BuildResult;
using job::JobSettings;

// The indices are positions in option lists, and the rows pin what they select. Vise 2 and 3 give
// the rotary and inside forms, while -1 builds a flat job like 0 and 1. On flat jobs, measure 1
// adds a height command and 2 a slope command. Method -1 yields the same M03 as method 1; method 0
// yields none.
JobSettings Settings(int model, int vise, int measure, int method) {
    JobSettings s;
    s.ModelIndex = model;
    s.ViseIndex = vise;
    s.MeasureIndex = measure;
    s.MethodIndex = method;
    // This text shows up only where the NC input has a feed word, so the plate rows do not contain
    // it. In MachineCommandsAsWritten, F5 becomes F1500.
    s.FeedRateText = "1500mm/s";
    return s;
}

// Size sets the scale from X to angle: with 65, X13 becomes 13 / 65 * 360 = A72, and the Y value
// moves to the X word. Diameter appears in the !ZR command as hundredths, 16.5 giving 1650,
// negated for the inside vise. Taking the settings by value lets these builders nest without
// changing the caller's copy.
JobSettings WithRing(JobSettings s, double size, double diameter) {
    s.RingSize = size;
    s.RingDiameter = diameter;
    return s;
}

// The texts are seconds and come out as milliseconds in the !ED lines: "1.5" gives 1500, and "
// 2.5e-1s" gives 250 because the leading blank and trailing unit are ignored. Text without a
// number, such as "x", gives 0, while a huge value such as "1e9" refuses the job.
JobSettings WithCoolant(JobSettings s, std::string on, std::string off) {
    // The !ED lines depend on this flag and not on the texts; CoolantNotOne sets it back to 0,
    // keeps both texts and expects no !ED at all.
    s.CoolantOn = 1;
    s.DwellOnText = std::move(on);
    s.DwellOffText = std::move(off);
    return s;
}

// The leading integer of the text replaces feed values: a nonzero one takes it whole and a zero
// one takes half, rounded toward zero. So "12mm/s" turns F600 into F12 and F0 into F6, and "  -7"
// turns VS0 into VS-3. Text with no number gives 0.
JobSettings WithFeed(JobSettings s, std::string feed) {
    s.FeedRateText = std::move(feed);
    return s;
}

// One accepted job: `nc` is the input and `job` the exact output, including CRLF line ends and the
// order of the header commands.
struct JobCase {
    const char* name;
    JobSettings settings;
    std::string nc;
    std::string job;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// JobCase. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class BuildJobTest : public ::testing::TestWithParam<JobCase> {
protected:
    // An earlier job can leave inches, incremental mode or a position behind, which would shift
    // the extents expected by the next row.
    void SetUp() override { nc::NcModalState() = nc::NcModal{}; }
};

TEST_P(BuildJobTest, JobText) {
    const JobCase& c = GetParam();
    BuildResult result = BuildJob(c.settings, c.nc.data(), c.nc.size());
    // Stops here on a refusal, so the log shows the reason instead of a mismatch against empty
    // text.
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Text, c.job);
    EXPECT_TRUE(result.Error.empty());
}

// Points (mm) whose extents (path units) are 100, 200, 1100, 700 after a first point.
const std::string kPlate = "X0 Y0\nX2 Y4\nX22 Y14\n";
// The same moves as kPlate as a flat job writes them: blanks removed and LF turned into CRLF, with
// the numbers untouched.
const std::string kPlateBody = "X0Y0\r\nX2Y4\r\nX22Y14\r\n";
// Left, bottom, width and height of those extents, where 1 mm is 50 units: X2 is 100, Y4 is 200,
// 1100 - 100 = 1000 and 700 - 200 = 500. It stops before the closing flags because height and
// slope jobs end the command differently. The !MF command in the slope rows uses the edge
// midpoints of the same box, for example 450 = (200 + 700) / 2.
const std::string kPlateMh = "!MH100,200,1000,500";
// Extents 650, 100, 1950, 600.
const std::string kRing = "X0 Y0\nX13 Y2\nX39 Y12\n";
// Extents 250, 100, 1250, 600.
const std::string kRing50 = "X0 Y0\nX5 Y2\nX25 Y12\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, BuildJobTest,
    ::testing::Values(
        JobCase{"FlatOnBl30", Settings(3, 0, 0, 0), kPlate, "!VA;" + kPlateBody},
        JobCase{"FlatOnZk9", Settings(0, 0, 0, 0), kPlate, "!VA;!PM0;" + kPlateBody},
        JobCase{"CuttingOnBl40", Settings(2, 1, -1, 1), kPlate, "!VA;!PM1;M03\r\n" + kPlateBody},
        JobCase{"NoMethodOnBl40", Settings(2, -1, 0, -1), kPlate, "!VA;!PM1;M03\r\n" + kPlateBody},
        JobCase{"NoModelNoMethod", Settings(-1, -1, -1, -1), "X1\n", "!VA;M03\r\nX1\r\n"},
        JobCase{"CoolantAndCutting", WithCoolant(Settings(3, 0, 0, 1), "1.5", "2"), kPlate,
                "!VA;!ED1,1500;\r\nM03\r\n" + kPlateBody + "!ED0,2000;\r\n"},
        JobCase{"CoolantDwellTexts", WithCoolant(Settings(3, 0, 0, 0), " 2.5e-1s", "x"), kPlate,
                "!VA;!ED1,250;\r\n" + kPlateBody + "!ED0,0;\r\n"},
        JobCase{"CoolantNotOne", [] { auto s = WithCoolant(Settings(3, 0, 0, 0), "1", "1"); s.CoolantOn = 0; return s; }(),
                kPlate, "!VA;" + kPlateBody},
        JobCase{"Height", Settings(4, 0, 1, 0), kPlate,
                "!VA;" + kPlateMh + ",0,1,1,1;\r\n" + kPlateBody},
        JobCase{"Slope", Settings(5, 1, 2, 0), kPlate,
                "!VA;" + kPlateMh + ",0,0,1,1;\r\n!MF100,450,1100,450,600,200,600,700,0,1,1;\r\n" +
                    kPlateBody},
        JobCase{"SlopeOnZk9WithEverything",
                WithCoolant(Settings(0, -1, 2, 1), "0.5", "1"), kPlate,
                "!VA;!PM1;" + kPlateMh +
                    ",0,0,1,1;\r\n!MF100,450,1100,450,600,200,600,700,0,1,1;\r\n!ED1,500;\r\nM03\r\n" +
                    kPlateBody + "!ED0,1000;\r\n"},
        JobCase{"RotaryOnZk7", WithRing(Settings(1, 2, 0, 0), 65, 16.5), kRing,
                "!VB0;!MA2600,100,5200,500,0;\r\n!ZR1650;\r\nA0X0\r\nA72X2\r\nA216X12\r\n"},
        JobCase{"RotaryOnZk7Measured", WithRing(Settings(1, 2, 1, 0), 65, 16.5), kRing,
                "!VB0;!MA2600,100,5200,500,0;\r\nA0X0\r\nA72X2\r\nA216X12\r\n"},
        JobCase{"InsideOnZk7", WithRing(Settings(1, 3, 0, 0), 65, 16.5), kRing + "M30\n",
                "!VB1;!ZR-1650;\r\n!ZC200;\r\n!MA2600,100,5200,500,1;\r\n"
                "A288X14\r\nA216X12\r\nA72X2\r\nG00 X-40\r\n"},
        JobCase{"RotaryOnZk9", WithRing(Settings(0, 2, 0, 0), 50, 18), kRing50,
                "!VB0;!PM0;H5 X2 A36 I10 J144 K0 Z0 P1\r\nH5 X2 A36 I10 J144 K0 Z1 P0\r\n"
                "A216X14\r\nA180X12\r\nA36X2\r\n"},
        JobCase{"InsideOnBl25", WithRing(Settings(4, 3, 2, 1), 50, 18), kRing50 + "M30\n",
                "!VB1;H5 X2 A36 I10 J144 K1 Z0 P1\r\nH5 X2 A36 I10 J144 K1 Z1 P0\r\nM03\r\n"
                "A216X14\r\nA180X12\r\nA36X2\r\nM30\r\n"},
        JobCase{"RotaryH5Fractions", WithRing(Settings(6, 2, 0, 0), 57, 18.2),
                "X0 Y0\nX1.23 Y-0.5\nX40.1 Y9.99\n",
                // Extents 61, -25, 2005, 499; centre 20.66, 4.74 mm.
                "!VB0;H5 X-0.5 A7.70526 I10.48 J245.558 K0 Z0 P1\r\n"
                "H5 X-0.5 A7.70526 I10.48 J245.558 K0 Z1 P0\r\n"
                "A260.968X9.48\r\nA253.2X9.98\r\nA7.70526X-0.51\r\n"},
        JobCase{"FeedText12", WithFeed(Settings(3, 0, 0, 0), "12mm/s"), "G01 X1 F600\nF0\n",
                "!VA;G01X1F12\r\nF6\r\n"},
        JobCase{"FeedTextOdd", WithFeed(Settings(3, 0, 0, 0), "  -7"), "F1 VS0\n", "!VA;F-7VS-3\r\n"},
        JobCase{"FeedTextNone", WithFeed(Settings(3, 0, 0, 0), "fast"), "F1\n", "!VA;F0\r\n"},
        JobCase{"MachineCommandsAsWritten", Settings(3, 0, 0, 0),
                "!ZZ100,200,300;\r\n!VS10;G01 X1 F5\n", "!VA;!ZZ100,200,300;\r\n!VS10;\r\nG01X1F1500\r\n"}),
    CaseName());
// clang-format on

struct RefusalCase {
    // Shown by PrintTo to identify the row in a failure.
    const char* name;
    JobSettings settings;
    // A std::string, so its length travels with it: the Utf16 row holds zero bytes and passes an
    // explicit length of 6, since a plain literal would end at the first zero.
    std::string nc;
    // A fragment the message must contain, so the wording around it may change. It must not be
    // empty, because an empty phrase is found in every string.
    std::string phrase;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Needs no SetUp, as the test body both clears the modal state and fills it with values of its
// own.
class BuildJobRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BuildJobRefusalTest, RefusesWithAMessage) {
    const RefusalCase& c = GetParam();
    nc::NcModalState() = nc::NcModal{};
    // The modal state a refused job finds is the one it leaves.
    std::string before = "G20\nG01 X1 Y2\n";
    // The accepted job leaves inches and a position away from zero. Starting from the defaults, a
    // refusal that wrongly reset the state would go unnoticed.
    ASSERT_TRUE(BuildJob(Settings(3, 0, 0, 0), before.data(), before.size()).Ok);
    // Has to be a copy: a reference would follow the second BuildJob call and the comparisons
    // below would always pass.
    const nc::NcModal saved = nc::NcModalState();
    BuildResult result = BuildJob(c.settings, c.nc.data(), c.nc.size());
    // These checks are non-fatal, so the modal state is still compared when the result itself is
    // wrong.
    EXPECT_FALSE(result.Ok);
    // A refused job hands back no partial output, even when the bad line comes after good ones, as
    // in LongLetters.
    EXPECT_TRUE(result.Text.empty());
    EXPECT_NE(result.Error.find(c.phrase), std::string::npos) << result.Error;
    EXPECT_EQ(nc::NcModalState().Mode, saved.Mode);
    EXPECT_EQ(nc::NcModalState().UnitFactor, saved.UnitFactor);
    EXPECT_EQ(nc::NcModalState().X, saved.X);
    EXPECT_EQ(nc::NcModalState().Y, saved.Y);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, BuildJobRefusalTest,
    ::testing::Values(
        RefusalCase{"RotaryRingSizeZero", WithRing(Settings(1, 2, 0, 0), 0, 16), kRing, "ring size"},
        RefusalCase{"InsideRingSizeZero", WithRing(Settings(0, 3, 0, 0), 0, 16), kRing, "ring size"},
        RefusalCase{"RingSizeNegative", WithRing(Settings(0, 2, 0, 0), -50, 16), kRing, "ring size"},
        RefusalCase{"RingSizeTiny", WithRing(Settings(0, 2, 0, 0), 1e-320, 16), kRing, "too small"},
        RefusalCase{"RingSizeTinyZk7", WithRing(Settings(1, 2, 0, 0), 1e-300, 16), kRing, "too small"},
        RefusalCase{"RingDiameterHuge", WithRing(Settings(1, 2, 0, 0), 60, 1e300), kRing, "diameter"},
        RefusalCase{"RotaryOnePoint", WithRing(Settings(0, 2, 0, 0), 50, 16), "X1 Y1\n", "fewer than two points"},
        RefusalCase{"SlopeNoPoints", Settings(3, 0, 2, 0), "!VB1;\n", "fewer than two points"},
        RefusalCase{"HeightNoPoints", Settings(3, -1, 1, 0), "G00 X1\n", "fewer than two points"},
        RefusalCase{"ExtentsTooWide", Settings(3, 0, 2, 0), "X0\n!ZZ-2000000000,0,0;\n!ZZ2000000000,0,0;\n", "too large"},
        RefusalCase{"DwellHuge", WithCoolant(Settings(3, 0, 0, 0), "1e9", "0"), kPlate, "coolant on"},
        RefusalCase{"DwellOffHuge", WithCoolant(Settings(3, 0, 0, 0), "0", "-3e6"), kPlate, "coolant off"},
        RefusalCase{"LongLetters", Settings(3, 0, 0, 0), "G01\nENGRAVE\n", "Line 2 "},
        RefusalCase{"ThirteenWords", Settings(3, 0, 0, 0), "G01 X1 Y1 Z1 A1 B1 C1 I1 J1 K1 F1 S1 M3\n", "Line 1 "},
        RefusalCase{"LongValue", Settings(3, 0, 0, 0), "X1\r\nY0.0000000000000000000000000001\r\n", "Line 2 "},
        RefusalCase{"WordsAfterPercent", Settings(3, 0, 0, 0), "%\r\nG01 X1\r\n%\r\nX2\r\n", "text after a '%' line: the '%' on line 3"},
        RefusalCase{"ValueWithoutLetterIsNotMergedForRotary", WithRing(Settings(0, 2, 0, 0), 50, 16),
                    kRing + "G01 Y0.0000000000001 ,0000000000001\n", "a value without a letter"},
        RefusalCase{"EmptyText", Settings(3, 0, 0, 1), "", "The NC text holds no moves or commands."},
        RefusalCase{"MarkersOnly", Settings(3, 0, 0, 1), "%\r\n\r\n%\r\n",
                    "The NC text holds no moves or commands."},
        RefusalCase{"CommentsOnly", Settings(3, 0, 0, 0), "(made by a CAM program)\n%\n",
                    "The NC text holds no moves or commands."},
        RefusalCase{"RotaryIncremental", WithRing(Settings(0, 2, 0, 0), 50, 16),
                    "G90 X0 Y0\nX1 Y1\nG91\nX1\n", "Line 4 of the NC text moves by incremental "
                    "distances (G91)"},
        RefusalCase{"InsideInches", WithRing(Settings(1, 3, 0, 0), 50, 16),
                    "X0 Y0\nG20\nX1 Y1\n", "Line 3 of the NC text moves in inches (G20)"},
        RefusalCase{"Utf16", Settings(3, 0, 0, 0), std::string("\xFF\xFEG\0" "1\0", 6),
                    "save the file as plain text"}),
    CaseName());
// clang-format on

TEST(BuildJob, FlatJobsMayMoveIncrementallyAndInInches) {
    // One inch is 25.4 * 50 = 1270 units. The box runs from 1270 to 2540 in X with no height, so
    // the !MH command carries width 1270 and height 0, and a zero height is accepted. The moves
    // themselves are written in inches as given, not converted.
    nc::NcModalState() = nc::NcModal{};
    const std::string nc = "G20 G91\nX1 Y1\nX1\nG90 G21\n";
    BuildResult result = BuildJob(Settings(3, 0, 1, 0), nc.data(), nc.size());
    ASSERT_TRUE(result.Ok) << result.Error;
    // Points (1270, 1270), (2540, 1270), then G90 G21 records that again.
    EXPECT_EQ(result.Text,
              "!VA;!MH1270,1270,1270,0,0,1,1,1;\r\nG20G91\r\nX1Y1\r\nX1\r\nG90G21\r\n");
}

TEST(BuildJob, MessagesNameTheLinesOfTheFile) {
    nc::NcModalState() = nc::NcModal{};
    const std::string nc = "G1 X1\nM3 5\n";
    BuildResult result = BuildJob(Settings(3, 0, 0, 0), nc.data(), nc.size(), 4);
    ASSERT_FALSE(result.Ok);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the line name.
    EXPECT_EQ(result.Error.rfind("Line 5 of the NC text", 0), 0u) << result.Error;
}

// Golden jobs: NC files with the job bytes they must give.
std::string ReadGolden(const std::string& path) {
    // Has to be EXPECT, since the ASSERT macros return without a value and do not compile in a
    // function returning a string. The read below therefore runs even if the file is absent, with
    // the path already reported.
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    return ReadFile(path);
}

struct GoldenCase {
    const char* name; // tests/data/nc/<name>.nc gives tests/data/nc/<name>.job
    // Kept here and not in the data files, so changing a row's settings also means changing its
    // .job file.
    JobSettings settings;
};

// Gives golden rows a readable name in failures, as for the other case types.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class GoldenJobTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenJobTest, MatchesExpectedBytes) {
    nc::NcModalState() = nc::NcModal{};
    // The macro must expand to a string literal, because it is joined to "/nc/" by literal
    // concatenation.
    const std::string dir = VELMORA_TEST_DATA "/nc/";
    std::string nc = ReadGolden(dir + GetParam().name + ".nc");
    BuildResult result = BuildJob(GetParam().settings, nc.data(), nc.size());
    ASSERT_TRUE(result.Ok) << result.Error;
    // The whole text is compared, so a changed line end or number format in the .job file fails
    // the test just as a wrong command does.
    EXPECT_EQ(result.Text, ReadGolden(dir + GetParam().name + ".job"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, GoldenJobTest,
    ::testing::Values(
        GoldenCase{"nameplate", WithCoolant(WithFeed(Settings(0, 0, 2, 1), "20mm/s"), "1.5", "2")},
        GoldenCase{"ring-zk7", WithRing(WithFeed(Settings(1, 2, 0, 0), "8mm/s"), 57, 18.2)},
        GoldenCase{"ring-inside", WithRing(WithFeed(Settings(1, 3, 0, 1), "8mm/s"), 57, 18.2)},
        GoldenCase{"ring-bl40", WithRing(WithFeed(Settings(2, 2, 0, 0), "10mm/s"), 62.8, 20)}),
    CaseName());
// clang-format on

} // namespace
