#include "platform/FormatG.h"
#include "platform/GlobalBlock.h"
#include "platform/LeadingNumber.h"
#include "platform/Paths.h"

#include "TestHome.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <sys/stat.h>

namespace {

TEST(LeadingNumber, Integers) {
    struct Row {
        const char* Text;
        std::int32_t Value;
    };
    const Row rows[] = {
        {"4", 4},         {"  -12abc", -12}, {"\t+7", 7},       {"1x", 1},
        {"abc", 0},       {"", 0},           {"- 3", 0},        {"0042", 42},
        {"4mm/s", 4},     {"2147483647", 2147483647},           {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},    {"-99999999999", -2147483647 - 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::LeadingInt(row.Text), row.Value) << row.Text;
}

TEST(LeadingNumber, Doubles) {
    struct Row {
        const char* Text;
        double Value;
        std::size_t Length;
    };
    const Row rows[] = {
        {"1.25", 1.25, 4},  {" -.5x", -0.5, 4}, {"3e2mm", 300.0, 3}, {"3e", 3.0, 1},
        {"7.", 7.0, 2},     {".", 0.0, 0},      {"inf", 0.0, 0},     {"nan", 0.0, 0},
        {"0x10", 0.0, 1},   {"+2.5E-1", 0.25, 7}, {"abc", 0.0, 0},   {"1e999", DBL_MAX, 5},
        {"1e-999", 0.0, 6},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(platform::LeadingDouble(row.Text), row.Value) << row.Text;
        EXPECT_EQ(platform::LeadingDoubleLength(row.Text), row.Length) << row.Text;
    }
}

TEST(FormatG, MatchesPrintfInTheCLocale) {
    const double values[] = {0, 1.25, -0.5, 1234567, 0.0001, 0.00001, 123456.7, 1e100, 2.5};
    for (double value : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", value);
        EXPECT_EQ(platform::FormatG(value), expected) << expected;
    }
}

TEST(GlobalBlock, ZeroFilledSizedAndMoveOnly) {
    platform::GlobalBlock block(5);
    ASSERT_EQ(block.Size(), 5u);
    for (std::size_t i = 0; i < block.Size(); ++i)
        EXPECT_EQ(block.Data()[i], 0);
    platform::GlobalBlock moved = std::move(block);
    EXPECT_EQ(moved.Size(), 5u);
    EXPECT_TRUE(block.IsNull());
    EXPECT_EQ(block.Size(), 0u);

    platform::GlobalBlock empty(0);
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.Size(), 0u);
    moved.Free();
    EXPECT_TRUE(moved.IsNull());
}

TEST(Paths, WindowsDirectoryFollowsTheEnvironment) {
    ScopedEnv home("VELMORA_HOME"), config("XDG_CONFIG_HOME"), user("HOME");
    setenv("VELMORA_HOME", "/srv/velmora/", 1);
    EXPECT_EQ(platform::WindowsDirectory(), "/srv/velmora");
    unsetenv("VELMORA_HOME");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(platform::WindowsDirectory(), "/cfg/velmora");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/op", 1);
    EXPECT_EQ(platform::WindowsDirectory(), "/home/op/.config/velmora");
}

TEST(Paths, ModuleAndSpoolFolder) {
    ScopedEnv spool("VELMORA_SPOOL_DIR");
    EXPECT_EQ(platform::ModuleBaseName(), "platform_tests");
    unsetenv("VELMORA_SPOOL_DIR");
    std::string module = platform::ModulePath();
    EXPECT_EQ(platform::SpoolDirectory(), module.substr(0, module.find_last_of('/')));
    setenv("VELMORA_SPOOL_DIR", "/var/spool/cam/", 1);
    EXPECT_EQ(platform::SpoolDirectory(), "/var/spool/cam");
}

TEST(Paths, SpoolFolderOfAnInstalledProgramIsTheSettingsFolder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write to every folder";
    TestHome home;
    std::string bin = home.File("bin");
    mkdir(bin.c_str(), 0755);
    EXPECT_EQ(platform::SpoolDirectoryBeside(bin + "/velmora"), bin);
    chmod(bin.c_str(), 0555);
    EXPECT_EQ(platform::SpoolDirectoryBeside(bin + "/velmora"), platform::WindowsDirectory());
    chmod(bin.c_str(), 0755);
}

TEST(Paths, PrivateTempDirectoryIsOursAndClosed) {
    ScopedEnv runtime("XDG_RUNTIME_DIR"), tmp("TMPDIR");
    TestHome scratch;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", scratch.Path().c_str(), 1);
    std::string folder = platform::PrivateTempDirectory();
    ASSERT_EQ(folder, scratch.Path() + "/velmora-" + std::to_string(geteuid()));
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder opened to others, or a link planted in its place, is refused.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(platform::PrivateTempDirectory(), "");
    rmdir(folder.c_str());
    mkdir(scratch.File("elsewhere").c_str(), 0700);
    symlink(scratch.File("elsewhere").c_str(), folder.c_str());
    EXPECT_EQ(platform::PrivateTempDirectory(), "");

    // A private runtime folder is preferred.
    mkdir(scratch.File("run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", scratch.File("run").c_str(), 1);
    EXPECT_EQ(platform::PrivateTempDirectory(), scratch.File("run"));
}

} // namespace
