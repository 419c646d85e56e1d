/*
 * Runs a table of texts through the digit check, which must accept a text only if it is non-empty
 * and made up of the characters 0 to 9. Signs, blanks, decimal points, letters and digits of other
 * scripts make it fail, while leading zeros are fine.
 */
#include "serial/IsAllDigits.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

struct DigitsCase {
    const char* Name;
    const char* Text;
    // The result for the whole text: "1A" is false although it begins with a digit.
    bool Expected;
};
// googletest finds this through the namespace of DigitsCase, so the two must stay together;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const DigitsCase& c, std::ostream* os) { *os << c.Name; }

class IsAllDigitsTest : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(IsAllDigitsTest, AcceptsOnlyNonEmptyDecimalDigits) {
    EXPECT_EQ(serial::IsAllDigits(GetParam().Text), GetParam().Expected) << GetParam().Text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, IsAllDigitsTest,
                         ::testing::Values(DigitsCase{"Empty", "", false},
                                           DigitsCase{"Zero", "0", true},
                                           DigitsCase{"EveryDigit", "0123456789", true},
                                           DigitsCase{"LeadingZero", "05", true},
                                           DigitsCase{"TrailingLetter", "1A", false},
                                           DigitsCase{"LeadingBlank", " 3", false},
                                           DigitsCase{"PlusSign", "+1", false},
                                           DigitsCase{"MinusSign", "-1", false},
                                           DigitsCase{"DecimalPoint", "1.5", false},
                                           DigitsCase{"ArabicIndicDigit", "\xd9\xa3", false}),
                         CaseName());
// clang-format on

} // namespace
