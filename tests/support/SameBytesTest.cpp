/*
 * Fixes the exact wording of BytesDifference and checks that ExpectSameBytes turns it into a test
 * failure.
 */
#include "support/SameBytes.h"
#include "support/CaseName.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(SameBytes, EqualBytesShowNoDifference) {
    // The explicit length 3 carries the NUL into the string; the literal alone would end after
    // "a".
    EXPECT_EQ(BytesDifference(std::string("a\0b", 3), std::string("a\0b", 3)), "");
    ExpectSameBytes("!VA;\r\n", "!VA;\r\n");
}

// Two byte strings and what BytesDifference says about them.
struct DifferenceCase {
    const char* Name;
    std::string Received;
    std::string Expected;
    std::string Difference;
};

class SameBytesDifference : public testing::TestWithParam<DifferenceCase> {};

// GoogleTest finds this function by the argument's namespace and shows the case by name instead of
// by its raw content.
void PrintTo(const DifferenceCase& c, std::ostream* out) { *out << c.Name; }

TEST_P(SameBytesDifference, ShowsTheFirstDifferingOffsetAndBothSidesEscaped) {
    EXPECT_EQ(BytesDifference(GetParam().Received, GetParam().Expected), GetParam().Difference);
}

// In the long case the window is 40 to 360 of 401 bytes: 160 times "a", the differing byte and 159
// times "c", with dots on both sides because bytes are left out there.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameBytesDifference,
    testing::Values(DifferenceCase{"ControlBytes", "X1\r\n\x7F", "X1\r\n\x02",
                                   "bytes differ from offset 4 (received 5 bytes, expected 5)\n"
                                   "  received: X1\\r\\n\\x7F\n  expected: X1\\r\\n\\x02"},
                    DifferenceCase{"ShorterReceived", "G0\t", "G0\tX\\1\xC3",
                                   "bytes differ from offset 3 (received 3 bytes, expected 7)\n"
                                   "  received: G0\\t\n  expected: G0\\tX\\\\1\\xC3"},
                    DifferenceCase{
                        "LongSidesAroundTheOffset",
                        std::string(200, 'a') + "b" + std::string(200, 'c'),
                        std::string(200, 'a') + "B" + std::string(200, 'c'),
                        "bytes differ from offset 200 (received 401 bytes, expected 401)\n"
                        "  received: ..." +
                            std::string(160, 'a') + "b" + std::string(159, 'c') +
                            "...\n  expected: ..." + std::string(160, 'a') + "B" +
                            std::string(159, 'c') + "..."}),
    CaseName());

TEST(SameBytes, ADifferenceFailsWithWhatItIsAndBothSides) {
    // Passes only if the call raises exactly one nonfatal failure holding this text. Offset 3 is
    // where \r meets \n.
    EXPECT_NONFATAL_FAILURE(ExpectSameBytes("M30\r\n", "M30\n", "the job"),
                            "the job: bytes differ from offset 3");
}

} // namespace
