#include "platform/PrivateProfile.h"

#include "TestHome.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using platform::GetPrivateProfileSectionNames;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

constexpr char kFile[] = "test.ini";

std::string Read(const char* section, const char* key, const char* fallback = "<none>",
                 std::size_t size = 260) {
    std::vector<char> buffer(size);
    std::size_t n = GetPrivateProfileString(section, key, fallback, buffer.data(), size, kFile);
    return std::string(buffer.data(), n);
}

std::vector<std::string> Sections(std::size_t size = 32767) {
    std::vector<char> buffer(size + 1, 'x');
    GetPrivateProfileSectionNames(buffer.data(), size, kFile);
    std::vector<std::string> names;
    for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1)
        names.emplace_back(p);
    return names;
}

TEST(PrivateProfile, MissingFileReadsAsEmpty) {
    TestHome home;
    EXPECT_TRUE(Sections().empty());
    EXPECT_EQ(Read("A", "k", "dflt"), "dflt");
    EXPECT_EQ(Read("A", "k", nullptr), "");
}

// Files an operator or another program may have left: every row gives the
// value that a read of [Main] Key must find and the sections that must be listed.
struct HostileCase {
    const char* Name;
    std::string Bytes;
    std::string Value;
    std::vector<std::string> Sections;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.Name; }

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, ReadsAsExpectedAndSurvivesAWrite) {
    TestHome home;
    const HostileCase& row = GetParam();
    home.Write(kFile, row.Bytes);
    EXPECT_EQ(Read("Main", "Key"), row.Value);
    EXPECT_EQ(Sections(), row.Sections);

    // A write of an unrelated key keeps every original byte of the file.
    ASSERT_TRUE(WritePrivateProfileString("Other", "New", "1", kFile));
    std::string after = home.Read(kFile);
    EXPECT_EQ(after.substr(0, row.Bytes.size()), row.Bytes);
    EXPECT_EQ(Read("Other", "New"), "1");
    EXPECT_EQ(Read("Main", "Key"), row.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFile,
    ::testing::Values(
        HostileCase{"CrLf", "[Main]\r\nKey=crlf\r\n", "crlf", {"Main"}},
        HostileCase{"Lf", "[Main]\nKey=lf\n", "lf", {"Main"}},
        HostileCase{"NoFinalNewline", "[Main]\nKey=last", "last", {"Main"}},
        HostileCase{"BlanksAround", "  [ Main ]  \n\t Key \t=  spaced value \t\n", "spaced value",
                    {"Main"}},
        HostileCase{"CaseInsensitive", "[MAIN]\nkEY=case\n", "case", {"MAIN"}},
        HostileCase{"CommentsAndStrayLines",
                    "; a comment\n# another\n[Main]\nno equals sign here\n;Key=commented\nKey=real\n",
                    "real", {"Main"}},
        HostileCase{"KeyBeforeAnySection", "Key=orphan\n[Main]\n", "<none>", {"Main"}},
        HostileCase{"HeaderWithoutBracket", "[Main\nKey=open\n", "open", {"Main"}},
        HostileCase{"TextAfterBracket", "[Main] ; note\nKey=v\n", "v", {"Main"}},
        HostileCase{"FirstOfDuplicates", "[Main]\nKey=one\n[main]\nKey=two\n", "one", {"Main"}},
        HostileCase{"EmptyValue", "[Main]\nKey=\n", "", {"Main"}},
        HostileCase{"EqualsInValue", "[Main]\nKey=a=b\n", "a=b", {"Main"}},
        HostileCase{"EmptySectionNameSkipped", "[]\n[Main]\nKey=x\n", "x", {"Main"}},
        HostileCase{"NulBytes", std::string("[Main]\nKey=a\0b\n[X\0Y]\n", 20), std::string("a\0b", 3),
                    {"Main", "X"}},
        HostileCase{"VeryLongLine", "[Main]\nKey=" + std::string(100000, 'v') + "\n",
                    std::string(259, 'v'), {"Main"}}),
    CaseName());

TEST(PrivateProfile, WritesCreateAppendAndReplaceInPlace) {
    TestHome home;
    ASSERT_TRUE(WritePrivateProfileString("First", "a", "1", kFile));
    ASSERT_TRUE(WritePrivateProfileString("Second", "b", "2", kFile));
    ASSERT_TRUE(WritePrivateProfileString("first", "c", "3", kFile)); // new key ends its section
    ASSERT_TRUE(WritePrivateProfileString("FIRST", "A", "10", kFile)); // replaced in place
    EXPECT_EQ(home.Read(kFile), "[First]\na=10\nc=3\n[Second]\nb=2\n");
}

TEST(PrivateProfile, NewKeyGoesBeforeTheBlankLinesThatEndItsSection) {
    TestHome home;
    home.Write(kFile, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    ASSERT_TRUE(WritePrivateProfileString("A", "z", "3", kFile));
    ASSERT_TRUE(WritePrivateProfileString("C", "w", "4", kFile));
    EXPECT_EQ(home.Read(kFile), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

TEST(PrivateProfile, DeletesKeysAndWholeSections) {
    TestHome home;
    home.Write(kFile, "[A]\nx=1\n; about A\ny=2\n[B]\nz=3\n[a]\nq=4\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "y", nullptr, kFile));
    EXPECT_EQ(home.Read(kFile), "[A]\nx=1\n; about A\n[B]\nz=3\n[a]\nq=4\n");
    ASSERT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, kFile));
    EXPECT_EQ(home.Read(kFile), "[B]\nz=3\n");

    // Deleting what is not there changes nothing, and creates no file.
    ASSERT_TRUE(WritePrivateProfileString("Nope", nullptr, nullptr, kFile));
    EXPECT_EQ(home.Read(kFile), "[B]\nz=3\n");
    ASSERT_TRUE(WritePrivateProfileString("Nope", nullptr, nullptr, "absent.ini"));
    struct stat info {};
    EXPECT_NE(stat(home.File("absent.ini").c_str(), &info), 0);
}

TEST(PrivateProfile, RefusesWhatTheFormatCannotHold) {
    TestHome home;
    home.Write(kFile, "[A]\nx=1\n");
    struct Row {
        const char* Section;
        const char* Key;
        const char* Value;
    };
    const Row refused[] = {
        {"Two\nLines", "k", "v"}, {"Cr\rName", "k", "v"},  {"Ends]", "k", "v"},
        {" Lead", "k", "v"},      {"Trail ", "k", "v"},    {"", "k", "v"},
        {"A", "k=eq", "v"},       {"A", "", "v"},          {"A", "[k", "v"},
        {"A", ";k", "v"},         {"A", "k", "two\nlines"}, {"A", "k", " padded"},
        {"A", "k ", "v"},         {"Gold [24k]", "k", "v"},
    };
    for (const Row& row : refused) {
        EXPECT_FALSE(WritePrivateProfileString(row.Section, row.Key, row.Value, kFile))
            << row.Section << " / " << row.Key << " / " << row.Value;
    }
    EXPECT_EQ(home.Read(kFile), "[A]\nx=1\n");
    EXPECT_TRUE(WritePrivateProfileString("Gold [24k - 1.5mm; #2 = best", "k", "a b=c;d", kFile));
    EXPECT_EQ(Read("Gold [24k - 1.5mm; #2 = best", "k"), "a b=c;d");
}

TEST(PrivateProfile, SectionListIsCutWhereTheBufferEnds) {
    TestHome home;
    home.Write(kFile, "[alpha]\n[beta]\n[gamma]\n");
    // "alpha\0beta\0" is 11 bytes; with 14 bytes "gam" fits, then the two zeros.
    std::vector<char> buffer(16, 'x');
    EXPECT_EQ(GetPrivateProfileSectionNames(buffer.data(), 14, kFile), 12u);
    EXPECT_EQ(std::string(buffer.data(), 14), std::string("alpha\0beta\0g\0\0", 14));

    EXPECT_EQ(Sections(18), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(GetPrivateProfileSectionNames(buffer.data(), 12, kFile), 10u);
    EXPECT_EQ(std::string(buffer.data(), 12), std::string("alpha\0beta\0\0", 12));
}

TEST(PrivateProfile, UnreadableFileIsNeverOverwritten) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TestHome home;
    home.Write(kFile, "[A]\nx=1\n");
    chmod(home.File(kFile).c_str(), 0200);
    EXPECT_EQ(Read("A", "x"), "<none>");
    EXPECT_FALSE(WritePrivateProfileString("A", "y", "2", kFile));
    chmod(home.File(kFile).c_str(), 0600);
    EXPECT_EQ(home.Read(kFile), "[A]\nx=1\n");
}

TEST(PrivateProfile, NonFilesInPlaceOfTheFileAreNeitherReadNorReplaced) {
    TestHome home;
    mkdir(home.File(kFile).c_str(), 0700);
    EXPECT_EQ(Read("A", "x"), "<none>");
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", kFile));
    // A named pipe must not hang the reader.
    ASSERT_EQ(mkfifo(home.File("pipe.ini").c_str(), 0600), 0);
    std::vector<char> buffer(16);
    EXPECT_EQ(GetPrivateProfileString("A", "x", "d", buffer.data(), 16, "pipe.ini"), 1u);
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", "pipe.ini"));
}

TEST(PrivateProfile, WriteThroughALinkKeepsTheLink) {
    TestHome home;
    home.Write("real.ini", "[A]\nx=1\n");
    ASSERT_EQ(symlink(home.File("real.ini").c_str(), home.File(kFile).c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", kFile));
    struct stat info {};
    ASSERT_EQ(lstat(home.File(kFile).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(home.Read("real.ini"), "[A]\nx=1\ny=2\n");
}

TEST(PrivateProfile, ConcurrentWritersLoseNothing) {
    // Each thread stands for a running instance writing its own keys; the lock
    // around read-change-write keeps every one of them.
    TestHome home;
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
                WritePrivateProfileString("Shared", key.c_str(), "v", kFile);
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
            EXPECT_EQ(Read("Shared", key.c_str()), "v") << key;
        }
}

TEST(PrivateProfile, CreatesTheWindowsDirectoryOnFirstWrite) {
    TestHome home;
    std::string nested = home.File("deeper/velmora");
    setenv("VELMORA_HOME", nested.c_str(), 1);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "1", kFile));
    EXPECT_EQ(Read("A", "x"), "1");
    struct stat info {};
    ASSERT_EQ(stat(nested.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace
