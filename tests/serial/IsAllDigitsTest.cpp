#include "serial/IsAllDigits.h"

#include <gtest/gtest.h>

namespace {

struct DigitsCase {
    const char* Text;
    bool Expected;
};

class IsAllDigitsTest : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(IsAllDigitsTest, AcceptsOnlyNonEmptyDecimalDigits) {
    EXPECT_EQ(serial::IsAllDigits(GetParam().Text), GetParam().Expected) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(Texts, IsAllDigitsTest,
                         ::testing::Values(DigitsCase{"", false}, DigitsCase{"0", true},
                                           DigitsCase{"0123456789", true}, DigitsCase{"05", true},
                                           DigitsCase{"1A", false}, DigitsCase{" 3", false},
                                           DigitsCase{"+1", false}, DigitsCase{"-1", false},
                                           DigitsCase{"1.5", false},
                                           DigitsCase{"\xd9\xa3", false}));

} // namespace
