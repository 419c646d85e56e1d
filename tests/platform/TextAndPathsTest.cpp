/*
 * Checks helpers that parse and format numbers, hold zeroed memory, choose folders, decode text
 * and read files under limits. The pure conversions run through tables of input and expected
 * result, while the folder and file tests make real directories, links and modes and point
 * environment variables at them. Those variables belong to the whole process, so each must be set
 * or unset before the call that depends on it. Cases that give files to another user run only as
 * root, and the one that relies on a folder refusing writes is skipped for root.
 */
#include "platform/FileBytes.h"
#include "platform/FileText.h"
#include "platform/FormatG.h"
#include "platform/GlobalBlock.h"
#include "platform/LeadingNumber.h"
#include "platform/Paths.h"

#include "TestHome.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(LeadingNumber, Integers) {
    struct Row {
        const char* Text;
        std::int32_t Value;
    };
    // Leading blanks and one sign are taken, then digits up to the first other character: "
    // -12abc" gives -12, while the blank in "- 3" ends the number before it has a digit and gives
    // 0. Values out of range stop at the nearest limit instead of wrapping. The lowest value is
    // written as a subtraction because 2147483648 does not fit in 32 signed bits.
    const Row rows[] = {
        {"4", 4},
        {"  -12abc", -12},
        {"\t+7", 7},
        {"1x", 1},
        {"abc", 0},
        {"", 0},
        {"- 3", 0},
        {"0042", 42},
        {"4mm/s", 4},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::LeadingInt(row.Text), row.Value) << row.Text;
}

TEST(LeadingNumber, Doubles) {
    struct Row {
        const char* Text;
        double Value;
        // Counts the characters used from the start of the text, leading blanks included: " -.5x"
        // uses the blank, the sign, the point and the 5, so 4. A length of 0 tells "no number"
        // from a real zero.
        std::size_t Length;
    };
    // An exponent counts only with digits, so "3e" is 3 with length 1. "0x10" stops after its
    // first zero, and "inf" and "nan" are not numbers here, unlike in strtod. "1e999" becomes
    // DBL_MAX rather than infinity, with all 5 characters used.
    const Row rows[] = {
        {"1.25", 1.25, 4},  {" -.5x", -0.5, 4},   {"3e2mm", 300.0, 3}, {"3e", 3.0, 1},
        {"7.", 7.0, 2},     {".", 0.0, 0},        {"inf", 0.0, 0},     {"nan", 0.0, 0},
        {"0x10", 0.0, 1},   {"+2.5E-1", 0.25, 7}, {"abc", 0.0, 0},     {"1e999", DBL_MAX, 5},
        {"1e-999", 0.0, 6},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(platform::LeadingDouble(row.Text), row.Value) << row.Text;
        EXPECT_EQ(platform::LeadingDoubleLength(row.Text), row.Length) << row.Text;
    }
}

TEST(FormatG, MatchesPrintfInTheCLocale) {
    // The values lie on both sides of the points where %g changes form: 0.0001 stays as it is but
    // 0.00001 becomes 1e-05, and 1234567 is cut to six digits as 1.23457e+06.
    const double values[] = {0, 1.25, -0.5, 1234567, 0.0001, 0.00001, 123456.7, 1e100, 2.5};
    for (double value : values) {
        char expected[64];
        // snprintf follows the process locale, so this comparison needs the C locale that a
        // program starts in.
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
    // Reading the source after the move is deliberate: it must be null with size 0, so that only
    // one block owns the memory.
    EXPECT_TRUE(block.IsNull());
    EXPECT_EQ(block.Size(), 0u);

    // A block of zero bytes still counts as allocated; size 0 alone does not mean null.
    platform::GlobalBlock empty(0);
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.Size(), 0u);
    moved.Free();
    EXPECT_TRUE(moved.IsNull());
}

TEST(Paths, SettingsFolderFollowsTheEnvironment) {
    ScopedEnv home("VELMORA_HOME"), config("XDG_CONFIG_HOME"), user("HOME");
    // The final slash is dropped, and no "velmora" is added to this folder, unlike the one from
    // XDG_CONFIG_HOME.
    setenv("VELMORA_HOME", "/srv/velmora/", 1);
    EXPECT_EQ(platform::SettingsFolder(), "/srv/velmora");
    unsetenv("VELMORA_HOME");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(platform::SettingsFolder(), "/cfg/velmora");
    // A relative XDG_CONFIG_HOME is passed over, and the choice falls to .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/op", 1);
    EXPECT_EQ(platform::SettingsFolder(), "/home/op/.config/velmora");
}

TEST(Paths, ModuleAndSpoolFolder) {
    ScopedEnv spool("VELMORA_SPOOL_DIR");
    // This ties the test to the name of its executable: building it under another name fails here.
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
    // Without the write bit the program's own folder cannot take spool files, so the same call now
    // answers with the settings folder.
    chmod(bin.c_str(), 0555);
    EXPECT_EQ(platform::SpoolDirectoryBeside(bin + "/velmora"), platform::SettingsFolder());
    chmod(bin.c_str(), 0755);
}

TEST(Paths, PrivateTempDirectoryIsOursAndClosed) {
    ScopedEnv runtime("XDG_RUNTIME_DIR"), tmp("TMPDIR");
    TestHome scratch;
    // The runtime folder would win over TMPDIR, so it has to be unset for the first part.
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", scratch.Path().c_str(), 1);
    std::string folder = platform::PrivateTempDirectory();
    // The effective user id in the name keeps users who share one temporary directory apart.
    ASSERT_EQ(folder, scratch.Path() + "/velmora-" + std::to_string(geteuid()));
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder opened to others, or a link planted in its place, is refused.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(platform::PrivateTempDirectory(), "");
    rmdir(folder.c_str());
    mkdir(scratch.File("elsewhere").c_str(), 0700);
    // The link's target is our own folder with mode 0700, so the refusal can only come from the
    // link itself.
    symlink(scratch.File("elsewhere").c_str(), folder.c_str());
    EXPECT_EQ(platform::PrivateTempDirectory(), "");

    // A private runtime folder is preferred.
    mkdir(scratch.File("run").c_str(), 0700);
    // TMPDIR still leads to the refused link, so an answer here shows that the runtime folder is
    // tried first. It is used as it is, with no subfolder.
    setenv("XDG_RUNTIME_DIR", scratch.File("run").c_str(), 1);
    EXPECT_EQ(platform::PrivateTempDirectory(), scratch.File("run"));
}

// Names and values from files of older installations, as the window shows
// them: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
TEST(DecodeFileText, Utf8WhenValidElseWindows1252) {
    struct Row {
        const char* Name;
        std::string Bytes;
        std::string Shown;
    };
    // The text is judged as a whole: one invalid sequence turns every byte into Windows-1252. So
    // ED A0 80, which would encode a surrogate, becomes three characters, the last being 80 as the
    // euro sign. Byte 81 has no character in that code page and becomes U+0081, or C2 81.
    const Row rows[] = {
        {"Ascii", "3. Metal Engraving", "3. Metal Engraving"},
        {"Utf8", "Messing \xC3\xA4", "Messing \xC3\xA4"},
        {"Windows1252Umlaut", "Messing \xE4", "Messing \xC3\xA4"},
        {"Windows1252Euro", "\x80 5", "\xE2\x82\xAC 5"},
        {"Windows1252Quotes", "\x93Gold\x94", "\xE2\x80\x9CGold\xE2\x80\x9D"},
        {"UndefinedByteKeepsItsC1Point", "a\x81", "a\xC2\x81"},
        {"OverlongIsNotUtf8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"SurrogateIsNotUtf8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"CutSequenceIsNotUtf8", "ab\xC3", "ab\xC3\x83"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::DecodeFileText(row.Bytes), row.Shown) << row.Name;
}

TEST(ReadRegularFile, RefusesHugeFilesUnreadAndSpoolFilesOfOthers) {
    TestHome home;
    struct stat info {};
    // Starts non-empty so that the check below proves a refused read clears the caller's string.
    std::string bytes = "old";
    // A sparse file far beyond the limit: refused from its size alone, so
    // nothing of it is read into memory.
    const std::string huge = home.File("huge.dat");
    int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(ftruncate(fd, 2LL * 1024 * 1024 * 1024), 0);
    close(fd);
    EXPECT_EQ(platform::ReadRegularFile(huge, bytes, 256u << 20, false, info),
              platform::RegularFileRead::TooLarge);
    EXPECT_EQ(bytes, "");

    home.Write("job.dat", "G01X5Y3\r\n");
    // The file has 9 bytes and the limit is inclusive: 9 reads it, 8 is too small.
    EXPECT_EQ(platform::ReadRegularFile(home.File("job.dat"), bytes, 9, true, info),
              platform::RegularFileRead::Read);
    EXPECT_EQ(bytes, "G01X5Y3\r\n");
    EXPECT_EQ(platform::ReadRegularFile(home.File("job.dat"), bytes, 8, false, info),
              platform::RegularFileRead::TooLarge);
    EXPECT_EQ(platform::ReadRegularFile(home.File("none.dat"), bytes, 9, false, info),
              platform::RegularFileRead::Failed);
    EXPECT_EQ(platform::ReadRegularFile(home.Path(), bytes, 9, false, info),
              platform::RegularFileRead::Failed);

    // The checks above have already run for every user; only the ownership part below is skipped.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    ASSERT_EQ(chown(home.File("job.dat").c_str(), 65534, 65534), 0);
    EXPECT_EQ(platform::ReadRegularFile(home.File("job.dat"), bytes, 100, true, info),
              platform::RegularFileRead::NotTrusted);
    EXPECT_EQ(bytes, "");
    // With the trust flag off the owner is not checked, so the same file is read.
    EXPECT_EQ(platform::ReadRegularFile(home.File("job.dat"), bytes, 100, false, info),
              platform::RegularFileRead::Read);
}

// Opened first, then checked on what was opened: another user's link to one
// of our files is refused (it would choose which of our files is read);
// ours is followed.
TEST(ReadRegularFile, ATrustedReadFollowsOnlyLinksOfOursOrRoots) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    TestHome home;
    home.Write("private.txt", "mine");
    ASSERT_EQ(symlink(home.File("private.txt").c_str(), home.File("link.txt").c_str()), 0);
    struct stat info {};
    std::string bytes;
    EXPECT_EQ(platform::ReadRegularFile(home.File("link.txt"), bytes, 100, true, info),
              platform::RegularFileRead::Read);
    EXPECT_EQ(bytes, "mine");
    // lchown changes the link itself; chown would follow it and give away private.txt instead.
    ASSERT_EQ(lchown(home.File("link.txt").c_str(), 65534, 65534), 0);
    EXPECT_EQ(platform::ReadRegularFile(home.File("link.txt"), bytes, 100, true, info),
              platform::RegularFileRead::NotTrusted);
    EXPECT_EQ(bytes, "");
    // The -1 alone does not say why the open failed; this flag marks the refusal as a matter of
    // ownership.
    bool foreign = false;
    EXPECT_EQ(platform::OpenTrustedFile(home.File("link.txt"), O_RDONLY, foreign), -1);
    EXPECT_TRUE(foreign);
}

TEST(Paths, AnUnusablePrivateFolderIsNamedWithTheReason) {
    TestHome home;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copied because changing the environment may invalidate the pointer from getenv. The pointer
    // itself is later tested only for null, to tell an unset variable from an empty one.
    std::string savedRuntime = runtime ? runtime : "";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", home.Path().c_str(), 1);
    const std::string folder = home.File("velmora-" + std::to_string(geteuid()));
    struct Row {
        const char* Name;
        std::function<void()> Make;
        std::string Problem;
    };
    const Row rows[] = {
        {"OpenToOthers",
         [&] {
             mkdir(folder.c_str(), 0700);
             // mkdir's mode is narrowed by the umask, chmod's is not, so the folder is surely open
             // to others.
             chmod(folder.c_str(), 0755);
         },
         "other users may use the folder " + folder},
        {"ALink", [&] { symlink(home.Path().c_str(), folder.c_str()); },
         folder + " is a link, not a folder"},
        {"AFile", [&] { home.Write("velmora-" + std::to_string(geteuid()), ""); },
         folder + " is not a folder"},
    };
    for (const Row& row : rows) {
        // Clears the obstacle of the row before. For a link, remove_all deletes the link and not
        // the home folder it points to.
        std::filesystem::remove_all(folder);
        row.Make();
        EXPECT_EQ(platform::PrivateTempDirectory(), "") << row.Name;
        EXPECT_EQ(platform::PrivateTempDirectoryProblem(), row.Problem) << row.Name;
    }
    std::filesystem::remove_all(folder);
    EXPECT_EQ(platform::PrivateTempDirectory(), folder);
    EXPECT_EQ(platform::PrivateTempDirectoryProblem(), "");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        // No call to PrivateTempDirectory comes between the chown and this check, so the problem
        // is found from the folder's present state, not remembered from an earlier failure.
        EXPECT_EQ(platform::PrivateTempDirectoryProblem(),
                  "the folder " + folder + " belongs to another user");
        chown(folder.c_str(), 0, 0);
    }
    unsetenv("TMPDIR");
    if (runtime)
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}

} // namespace
