/*
 * Checks the texts around an NC data file: the split into header line and NC text, the five job
 * fields within the header, and the lines that tell size, job, date and file name. Most of the
 * splitting is driven by tables of named cases, each run as a test of its own. One test goes the
 * whole way round, from fields to a joined text, to a header line and back through the split.
 */
#include "job/NcDataFile.h"
#include "support/CaseName.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace {

struct SizeCase {
    const char* Name;
    std::uint64_t Length;
    const char* Line;
};
// GoogleTest finds this by argument lookup and prints the case's name in messages instead of the
// raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.Name; }

class SizeLine : public testing::TestWithParam<SizeCase> {};

// The units are steps of 1000, not 1024: 1536 bytes are 1.536 KB and give "1.5KB". The unit is
// chosen before rounding, so 999999 bytes stay in kilobytes and read "1000.0KB".
TEST_P(SizeLine, PowersOfTenWithOneDecimal) {
    EXPECT_EQ(job::NcSizeLine(GetParam().Length), GetParam().Line);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lengths, SizeLine,
                         testing::Values(SizeCase{"OneByte", 1, "\r\n1B"},
                                         SizeCase{"BytesBelowAKilobyte", 999, "\r\n999B"},
                                         SizeCase{"OneKilobyte", 1000, "\r\n1.0KB"},
                                         SizeCase{"OneAndAHalfKilobytes", 1536, "\r\n1.5KB"},
                                         SizeCase{"KilobytesBelowAMegabyte", 999999, "\r\n1000.0KB"},
                                         SizeCase{"OneMegabyte", 1000000, "\r\n1.0MB"},
                                         SizeCase{"Megabytes", 2500000, "\r\n2.5MB"}),
                         CaseName());
// clang-format on

TEST(SizeLineLocale, ADecimalCommaLocaleStillWritesAPoint) {
    // setlocale returns null and changes nothing where this locale is not installed; the check
    // then runs under the current locale. The locale is set back before the check, so that later
    // tests do not inherit the comma.
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    std::string line = job::NcSizeLine(1536);
    if (set)
        std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(line, "\r\n1.5KB");
}

// Header is the text between the caret and the line break, without either. Complete says whether
// that text gives all five fields with something in the fifth: "a b c d " ends in an empty one and
// is not complete.
struct SplitCase {
    const char* Name;
    const char* Bytes;
    bool HasHeader;
    const char* Header;
    bool Complete;
    const char* NcText;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.Name; }

class SplitFile : public testing::TestWithParam<SplitCase> {};

// This can be a plain TEST beside the TEST_P of the same name, because the instantiated suite is
// registered under the prefix "Files/".
TEST(SplitFile, TellsTheFileLineOfTheNcText) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"G1\n", 1},           {"^a b c d e\r\nG1", 2},
        {"^a b c d e\rG1", 2}, {"^f\r\n%\r\n\r\nG1", 4},
        {"^f\n\r\n\r\rG1", 5}, {"^f\r\n%\r\n", 3}};
    for (const auto& [bytes, line] : cases)
        EXPECT_EQ(job::SplitNcDataFile(bytes).NcTextLine, line) << bytes;
}

// Only a caret at the start, or right after a byte order mark, makes a header; without one the
// whole file is NC text, "%" line included. After a header, the NC text starts at the first
// character that can open a block or command, so "%" and line breaks are skipped, and "123;" alone
// leaves nothing.
TEST_P(SplitFile, HeaderLineAndNcText) {
    const SplitCase& c = GetParam();
    job::NcDataFile file = job::SplitNcDataFile(c.Bytes);
    EXPECT_EQ(file.HasHeader, c.HasHeader);
    EXPECT_EQ(file.Header, c.Header);
    EXPECT_EQ(file.FieldsComplete, c.Complete);
    EXPECT_EQ(file.NcText, c.NcText);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, SplitFile,
    testing::Values(
        SplitCase{"NoHeader", "G1X1\r\n", false, "", false, "G1X1\r\n"},
        SplitCase{"CaretLater", "%\r\n^a b c d e\r\n", false, "", false, "%\r\n^a b c d e\r\n"},
        SplitCase{"HeaderThenPercent", "^20x10 FT1 50 0 0\r\n%\r\nG1X1\r\n", true,
                  "20x10 FT1 50 0 0", true, "G1X1\r\n"},
        SplitCase{"LineFeedOnly", "^a b c d e\nIN;", true, "a b c d e", true, "IN;"},
        SplitCase{"CarriageReturnOnly", "^a b c d e\r!VA;", true, "a b c d e", true, "!VA;"},
        SplitCase{"NoLineBreak", "^a b c d e", true, "a b c d e", true, ""},
        SplitCase{"NoLetterAfter", "^a b c d e\r\n123;\r\n", true, "a b c d e", true, ""},
        SplitCase{"FourFields", "^a b c d\r\nG1", true, "a b c d", false, "G1"},
        SplitCase{"EmptyFifth", "^a b c d \r\nG1", true, "a b c d ", false, "G1"},
        SplitCase{"EmptyHeader", "^\r\nG1", true, "", false, "G1"},
        SplitCase{"MachineCommandAfterHeader", "^a b c d e\r\n!VB1;", true, "a b c d e", true, "!VB1;"},
        SplitCase{"QuoteAfterHeader", "^a b c d e\n\"q\"", true, "a b c d e", true, "\"q\""},
        SplitCase{"CommentAfterHeader", "^a b c d e\r\n%\r\n(by CAM)\r\nG1", true, "a b c d e",
                  true, "(by CAM)\r\nG1"},
        SplitCase{"BlockDeleteAfterHeader", "^a b c d e\n/G1", true, "a b c d e", true, "/G1"},
        SplitCase{"ByteOrderMarkBeforeHeader", "\xEF\xBB\xBF^a b c d e\nG1", true, "a b c d e",
                  true, "G1"}),
    CaseName());
// clang-format on

struct ParamsCase {
    const char* Name;
    const char* Params;
    bool Ok;
    // Compared only where Ok is true, so the refused rows leave it empty.
    job::JobFieldArray Fields;
};
void PrintTo(const ParamsCase& c, std::ostream* os) { *os << c.Name; }

class SplitParams : public testing::TestWithParam<ParamsCase> {};

// A text is accepted when its fifth field is not empty. An empty field further forward does no
// harm: "a  c d e" passes with its second field empty, while "a b c d " is refused.
TEST_P(SplitParams, FiveFieldsOrRefused) {
    const ParamsCase& c = GetParam();
    job::JobFieldArray fields;
    ASSERT_EQ(job::SplitJobParams(c.Params, fields), c.Ok);
    if (c.Ok) {
        EXPECT_EQ(fields, c.Fields);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Params, SplitParams,
    testing::Values(
        ParamsCase{"Flat", "20x10 FT1 50 0 0", true, {"20x10", "FT1", "50", "0", "0"}},
        ParamsCase{"Ring", "ring TR 57 1 18.2", true, {"ring", "TR", "57", "1", "18.2"}},
        ParamsCase{"ExtraIgnored", "a b c d e f g", true, {"a", "b", "c", "d", "e"}},
        ParamsCase{"DoubleSpaceGivesEmptyField", "a  c d e", true, {"a", "", "c", "d", "e"}},
        ParamsCase{"FourthTrimmed", "a b c \t0\t e", true, {"a", "b", "c", "0", "e"}},
        ParamsCase{"NoFields", "    ", false, {}}, ParamsCase{"FourOnly", "a b c d", false, {}},
        ParamsCase{"TrailingSpaceAfterFourth", "a b c d ", false, {}},
        ParamsCase{"Empty", "", false, {}}),
    CaseName());
// clang-format on

TEST(JobParams, JoinedBySingleSpacesAndReadBack) {
    // Five empty fields still get their four separators, a text that SplitJobParams refuses, as
    // the "NoFields" row shows.
    EXPECT_EQ(job::JoinJobParams({}), "    ");
    job::JobFieldArray fields{"ring", "TR", "57", "1", "18.2"};
    std::string params = job::JoinJobParams(fields);
    EXPECT_EQ(params, "ring TR 57 1 18.2");
    EXPECT_EQ(job::NcDataHeaderLine(params), "^ring TR 57 1 18.2\r\n");
    // The split must take off again just what NcDataHeaderLine put on, the caret and the CR LF.
    job::NcDataFile file = job::SplitNcDataFile(job::NcDataHeaderLine(params) + "G1X2\r\n");
    EXPECT_EQ(file.Header, params);
    EXPECT_EQ(file.NcText, "G1X2\r\n");
}

TEST(InfoText, FlatAndRotary) {
    EXPECT_EQ(job::NcInfoText({"20x10", "FT1", "50", "0", "0"}),
              "Size: 20x10\r\n\r\nDriver: FT1\r\n\r\nPlate Size: 50\r\n\r\nVise: Flat\r\n\r\n"
              "Diameter: 0\r\n\r\n");
    EXPECT_EQ(job::NcInfoText({"ring", "TR", "57", "1", "18.2"}),
              "Size: ring\r\n\r\nDriver: TR\r\n\r\nPlate Size: 57\r\n\r\nVise: Rotary\r\n\r\n"
              "Diameter: 18.2\r\n\r\n");
    // The fourth field is compared as text after trimming, not as a number: "00" counts as rotary
    // although its value is zero, and " 0 " is flat.
    EXPECT_TRUE(job::IsRotaryJob({"", "", "", "00", ""}));
    EXPECT_FALSE(job::IsRotaryJob({"", "", "", " 0 ", ""}));
}

TEST(DateLine, EnglishMonthAndTheTwentyFourHourClock) {
    {
        // The date line is in local time, so the zone is fixed here. tzset makes the C library
        // take up the changed variable, and it is called again once the block has put the old
        // value back.
        ScopedEnv zone("TZ", "UTC0");
        ::tzset();
        // 2026-03-07 14:05:00 UTC and 00:30 on 2026-12-25.
        EXPECT_EQ(job::NcDateLine(1772892300), "\r\nCreated on Mar 07, 14:05");
        // Half past midnight is written 00:30, not 12:30.
        EXPECT_EQ(job::NcDateLine(1798158600), "\r\nCreated on Dec 25, 00:30");
    }
    ::tzset(); // the zone of the run again, for the tests after this one
}

// Both "/" and "\" count as separators, whatever platform the test runs on, and a name without
// either comes back whole.
TEST(DisplayName, AfterTheLastSeparator) {
    EXPECT_EQ(job::NcFileDisplayName("/tmp/spool/ncdata.dat"), "ncdata.dat");
    EXPECT_EQ(job::NcFileDisplayName("C:\\CAM\\plate.dat"), "plate.dat");
    EXPECT_EQ(job::NcFileDisplayName("plain.dat"), "plain.dat");
}

} // namespace
