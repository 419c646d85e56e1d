// The texts of the string table and the "%s" they carry.

#include "platform/StringTable.h"

#include <gtest/gtest.h>

namespace {

// The second "%s" of the pattern comes out unfilled, so one call fills one placeholder.
TEST(FormatString, ReplacesTheFirstPlaceholderOnly) {
    EXPECT_EQ(platform::FormatString(platform::LoadString(105), "COM3"), "Transmitting to COM3...");
    EXPECT_EQ(platform::FormatString("%s and %s", "COM3"), "COM3 and %s");
    EXPECT_EQ(platform::FormatString("%s", ""), "");
}

TEST(FormatString, TakesTheArgumentAsItIs) {
    // The argument's own "%s" and "%d" come out untouched, so inserted text is not scanned for
    // placeholders.
    EXPECT_EQ(platform::FormatString(platform::LoadString(109), "50% %s %d"),
              "Do you want to delete 50% %s %d ?");
}

TEST(FormatString, APatternWithoutPlaceholderStaysAsItIs) {
    EXPECT_EQ(platform::FormatString("No port.", "COM3"), "No port.");
    // printf would read "% d" as a conversion; here it is ordinary text.
    EXPECT_EQ(platform::FormatString("100% done", "COM3"), "100% done");
    EXPECT_EQ(platform::FormatString("", "COM3"), "");
}

} // namespace
