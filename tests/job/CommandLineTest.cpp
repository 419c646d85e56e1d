#include "job/CommandLine.h"
#include "job/JobFields.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, FirstArgumentThatIsNotAFlagCarriesTheJobFields) {
    struct Row {
        std::vector<std::string> Arguments;
        std::optional<std::string> File;
    };
    const Row rows[] = {
        {{"20x10 FT1 50 0 0"}, "20x10 FT1 50 0 0"},  // quoted: one argument
        {{"20x10", "FT1", "50", "0", "0"}, "20x10"}, // unquoted: five
        {{"-platform", "offscreen"}, "offscreen"},   // a flag's value is not skipped
        {{"--verbose", "/x", "job fields"}, "job fields"},
        {{"-a", "/b"}, std::nullopt},
        {{}, std::nullopt},
        {{""}, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(app::FileArgument(row.Arguments), row.File);
}

TEST(CommandLine, UnquotedWordsGiveOneFieldAndFourEmpty) {
    auto file = app::FileArgument({"20x10", "FT1", "50", "0", "0"});
    ASSERT_TRUE(file);
    EXPECT_EQ(app::SplitJobFields(*file), (app::JobFieldArray{"20x10", "", "", "", ""}));
}

} // namespace
