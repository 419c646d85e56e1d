#include "job/CommandLine.h"
#include "job/JobFields.h"

#include <optional>

#include "TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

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
        EXPECT_EQ(job::FileArgument(row.Arguments), row.File);
}

TEST(CommandLine, UnquotedWordsGiveOneFieldAndFourEmpty) {
    auto file = job::FileArgument({"20x10", "FT1", "50", "0", "0"});
    ASSERT_TRUE(file);
    EXPECT_EQ(job::SplitJobFields(*file), (job::JobFieldArray{"20x10", "", "", "", ""}));
}

// Files named on the command line, in a folder of the test's own that is the
// current folder while the case runs.
class NcFileArguments : public testing::Test {
protected:
    NcFileArguments() : previous_(std::filesystem::current_path()) {
        folder_ = home_.File("work");
        std::filesystem::create_directories(folder_ + "/sub");
        std::ofstream(folder_ + "/job.nc") << "G01X1\r\n";
        std::filesystem::current_path(folder_ + "/sub");
    }
    ~NcFileArguments() override { std::filesystem::current_path(previous_); }

    TestHome home_;
    std::string folder_;
    std::filesystem::path previous_;
};

TEST_F(NcFileArguments, ExistingFilesByPathAreNcDataAndTheFieldsRuleStaysForTheRest) {
    const std::string absolute = folder_ + "/job.nc";
    struct Row {
        const char* Name;
        std::vector<std::string> Arguments;
        std::vector<std::string> Files;
        std::optional<std::string> Fields;
    };
    const Row rows[] = {
        {"Absolute", {absolute}, {absolute}, std::nullopt},
        {"DotDotRelative",
         {"../job.nc", "20x10 FT1 50 0 0"},
         {folder_ + "/sub/../job.nc"},
         "20x10 FT1 50 0 0"},
        {"FieldsFirst", {"20x10 FT1 50 0 0", absolute}, {absolute}, "20x10 FT1 50 0 0"},
        // A missing file by absolute path is a flag, as before; by ./path it
        // is read as the job fields.
        {"MissingAbsolute", {folder_ + "/none.nc"}, {}, std::nullopt},
        {"MissingRelative", {"./none.nc"}, {}, "./none.nc"},
        // A folder is no file; a bare name that names no file is the fields.
        {"Folder", {"./"}, {}, "./"},
        {"BareName", {"job.nc"}, {}, "job.nc"},
    };
    std::filesystem::current_path(folder_ + "/sub");
    for (const Row& row : rows) {
        EXPECT_EQ(job::NcFileArguments(row.Arguments), row.Files) << row.Name;
        EXPECT_EQ(job::FileArgument(row.Arguments), row.Fields) << row.Name;
    }
    std::filesystem::current_path(folder_);
    EXPECT_EQ(job::NcFileArguments({"./job.nc"}), std::vector<std::string>{folder_ + "/job.nc"})
        << "made absolute from the current folder";
    EXPECT_EQ(job::NcFileArguments({"job.nc"}), std::vector<std::string>{folder_ + "/job.nc"})
        << "a bare name of a file in the current folder";
    EXPECT_EQ(job::FileArgument({"job.nc"}), std::nullopt);
}

} // namespace
