#include "platform/PrivateProfile.h"

#include "SmallDisk.h"
#include "TestHome.h"
#include "support/CaseName.h"
#include "support/OtherUser.h"
#include "support/ReadFile.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/wait.h>

#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using platform::GetPrivateProfileSectionNames;
using platform::GetPrivateProfileString;
using platform::LastProfileError;
using platform::WritePrivateProfileEntries;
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

    // A write of an unrelated key keeps every earlier byte of the file.
    ASSERT_TRUE(WritePrivateProfileString("Other", "New", "1", kFile));
    std::string after = home.Read(kFile);
    EXPECT_EQ(after.substr(0, row.Bytes.size()), row.Bytes);
    EXPECT_EQ(Read("Other", "New"), "1");
    EXPECT_EQ(Read("Main", "Key"), row.Value);
}

// clang-format off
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
// clang-format on

TEST(PrivateProfile, WritesCreateAppendAndReplaceInPlace) {
    TestHome home;
    ASSERT_TRUE(WritePrivateProfileString("First", "a", "1", kFile));
    ASSERT_TRUE(WritePrivateProfileString("Second", "b", "2", kFile));
    ASSERT_TRUE(WritePrivateProfileString("first", "c", "3", kFile));  // new key ends its section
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
        {"Two\nLines", "k", "v"}, {"Cr\rName", "k", "v"},   {"Ends]", "k", "v"},
        {" Lead", "k", "v"},      {"Trail ", "k", "v"},     {"", "k", "v"},
        {"A", "k=eq", "v"},       {"A", "", "v"},           {"A", "[k", "v"},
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
                EXPECT_TRUE(WritePrivateProfileString("Shared", key.c_str(), "v", kFile));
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

TEST(PrivateProfile, CreatesTheSettingsFolderOnFirstWrite) {
    TestHome home;
    std::string nested = home.File("deeper/velmora");
    setenv("VELMORA_HOME", nested.c_str(), 1);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "1", kFile));
    EXPECT_EQ(Read("A", "x"), "1");
    struct stat info {};
    ASSERT_EQ(stat(nested.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Files from other editors and older installations: every line end they use
// is one, a UTF-8 byte order mark hides nothing, and a write gives its new
// lines the file's own line end.
struct LineEndCase {
    const char* Name;
    std::string Bytes;
    std::string Value; // of [Main] Key
    std::vector<std::string> Sections;
    std::string After; // once [Main] Added=1 and [New] k=v are written
};

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, AreReadAndKeptByWrites) {
    TestHome home;
    const LineEndCase& row = GetParam();
    home.Write(kFile, row.Bytes);
    EXPECT_EQ(Read("Main", "Key"), row.Value);
    EXPECT_EQ(Sections(), row.Sections);
    ASSERT_TRUE(WritePrivateProfileString("Main", "Added", "1", kFile));
    ASSERT_TRUE(WritePrivateProfileString("New", "k", "v", kFile));
    EXPECT_EQ(home.Read(kFile), row.After);
}

void PrintTo(const LineEndCase& row, std::ostream* out) { *out << row.Name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, LineEnds,
    ::testing::Values(
        LineEndCase{"CrOnly", "[Main]\rKey=cr\r[Two]\rx=1\r", "cr", {"Main", "Two"},
                    "[Main]\rKey=cr\rAdded=1\r[Two]\rx=1\r[New]\rk=v\r"},
        LineEndCase{"CrOnlyWithoutFinalEnd", "[Main]\rKey=last", "last", {"Main"},
                    "[Main]\rKey=last\rAdded=1\r[New]\rk=v\r"},
        LineEndCase{"CrLf", "[Main]\r\nKey=crlf\r\n", "crlf", {"Main"},
                    "[Main]\r\nKey=crlf\r\nAdded=1\r\n[New]\r\nk=v\r\n"},
        LineEndCase{"CrLfWithoutFinalEnd", "[Main]\r\nKey=crlf", "crlf", {"Main"},
                    "[Main]\r\nKey=crlf\r\nAdded=1\r\n[New]\r\nk=v\r\n"},
        LineEndCase{"Lf", "[Main]\nKey=lf\n", "lf", {"Main"}, "[Main]\nKey=lf\nAdded=1\n[New]\nk=v\n"},
        LineEndCase{"BomBeforeTheFirstSection", "\xEF\xBB\xBF[Main]\r\nKey=bom\r\n", "bom", {"Main"},
                    "\xEF\xBB\xBF[Main]\r\nKey=bom\r\nAdded=1\r\n[New]\r\nk=v\r\n"},
        LineEndCase{"MixedTakesTheFirstLinesEnd", "[Main]\r\nKey=m\n[Two]\rx=1\r\n", "m",
                    {"Main", "Two"}, "[Main]\r\nKey=m\nAdded=1\r\n[Two]\rx=1\r\n[New]\r\nk=v\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });
// clang-format on

// A preset name in an 8-bit code page ("Messing ä" as Windows-1252 E4) is
// one name: found, replaced in place and deleted with exactly its bytes. Only
// ASCII letters compare without case, so "MESSING Ä" (C4) is another one.
TEST(PrivateProfile, EightBitNamesAreFoundWrittenAndDeletedByTheirBytes) {
    TestHome home;
    const std::string latin = "Messing \xE4";
    const std::string upper = "MESSING \xC4";
    home.Write(kFile, "[" + latin + "]\r\nSpeed=7\r\n[" + upper + "]\r\nSpeed=9\r\n");
    EXPECT_EQ(Sections(), (std::vector<std::string>{latin, upper}));
    EXPECT_EQ(Read(latin.c_str(), "Speed"), "7");
    EXPECT_EQ(Read("messing \xE4", "Speed"), "7");
    EXPECT_EQ(Read(upper.c_str(), "Speed"), "9");
    // UTF-8 "Messing ä" is a different name.
    EXPECT_EQ(Read("Messing \xC3\xA4", "Speed"), "<none>");

    ASSERT_TRUE(WritePrivateProfileString(latin.c_str(), "Speed", "8", kFile));
    EXPECT_EQ(home.Read(kFile), "[" + latin + "]\r\nSpeed=8\r\n[" + upper + "]\r\nSpeed=9\r\n");
    ASSERT_TRUE(WritePrivateProfileString(latin.c_str(), nullptr, nullptr, kFile));
    EXPECT_EQ(home.Read(kFile), "[" + upper + "]\r\nSpeed=9\r\n");
}

TEST(PrivateProfile, SeveralKeysGoInOneWriteOrNotAtAll) {
    TestHome home;
    home.Write(kFile, "[Keep]\nx=1\n");
    EXPECT_FALSE(WritePrivateProfileEntries({{"P", "Speed", "4"}, {"P", "Bad\nKey", "1"}}, kFile));
    EXPECT_EQ(home.Read(kFile), "[Keep]\nx=1\n");
    ASSERT_TRUE(WritePrivateProfileEntries(
        {{"P", "Speed", "4"}, {"P", "Vise", "0"}, {"Keep", "x", "2"}}, kFile));
    EXPECT_EQ(home.Read(kFile), "[Keep]\nx=2\n[P]\nSpeed=4\nVise=0\n");
}

// What the folder holds, but the lock file: a failed write leaves no
// temporary file behind.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name != ".velmora.lock" && name != ".filler")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Real faults on a real file system: a full disk and a read-only one. The
// write says why and where, and the file keeps every byte.
TEST(PrivateProfile, FailedWritesSayWhyAndChangeNothing) {
    TestHome home;
    SmallDisk disk(home.File("disk"));
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    setenv("VELMORA_HOME", disk.Path().c_str(), 1);
    const std::string before = "[Main]\r\nKey=kept\r\n";
    {
        std::string path = disk.Path() + "/" + kFile;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(write(fd, before.data(), before.size()), static_cast<ssize_t>(before.size()));
        close(fd);
    }
    disk.Fill();
    EXPECT_FALSE(WritePrivateProfileString("Main", "Big", std::string(8192, 'b').c_str(), kFile));
    EXPECT_EQ(LastProfileError().Path, disk.Path() + "/" + kFile);
    EXPECT_EQ(LastProfileError().Reason, std::strerror(ENOSPC));
    EXPECT_EQ(Read("Main", "Key"), "kept");
    EXPECT_EQ(FolderEntries(disk.Path()), std::vector<std::string>{kFile});

    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_FALSE(WritePrivateProfileString("Main", "Key", "new", kFile));
    EXPECT_EQ(LastProfileError().Reason, std::strerror(EROFS));
    EXPECT_EQ(Read("Main", "Key"), "kept");
}

TEST(PrivateProfile, ALockHeldElsewhereIsWaitedForOnlyAWhile) {
    TestHome home;
    home.Write(kFile, "[Main]\nKey=kept\n");
    // Another program's lock: flock locks belong to the open file, so a
    // second open of the lock file stands for another process.
    int other = open(home.File(".velmora.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_FALSE(WritePrivateProfileString("Main", "Key", "new", kFile));
    EXPECT_NE(LastProfileError().Reason.find("settings folder " + home.Path() + " is busy"),
              std::string::npos)
        << LastProfileError().Reason;
    close(other);
    EXPECT_EQ(home.Read(kFile), "[Main]\nKey=kept\n");
    EXPECT_TRUE(WritePrivateProfileString("Main", "Key", "new", kFile));
}

TEST(PrivateProfile, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    TestHome home;
    ASSERT_EQ(symlink(home.File("elsewhere").c_str(), home.File(".velmora.lock").c_str()), 0);
    EXPECT_FALSE(WritePrivateProfileString("Main", "Key", "v", kFile));
    struct stat info {};
    EXPECT_NE(lstat(home.File("elsewhere").c_str(), &info), 0);
    EXPECT_NE(lstat(home.File(kFile).c_str(), &info), 0);
}

TEST(PrivateProfile, TemporaryFilesACrashLeftAreRemovedOnceOld) {
    TestHome home;
    auto make = [&](const std::string& name, bool old) {
        home.Write(name, "partial");
        if (old) {
            timespec times[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
            utimensat(AT_FDCWD, home.File(name).c_str(), times, 0);
        }
    };
    make("test.ini.velmora-Ab12Cd", true);  // ours, from a crash two minutes ago
    make("test.ini.Xq3rTz", true);          // of an earlier version, as old
    make("test.ini.velmora-Young1", false); // ours, perhaps being written right now
    make("test.ini.backup", true);          // the operator's own copy
    make("test.ini.202401", true);          // the operator's own copy
    make("other.ini.Zz99zz", true);         // another file's
    ASSERT_TRUE(WritePrivateProfileString("Main", "Key", "v", kFile));
    EXPECT_EQ(FolderEntries(home.Path()),
              (std::vector<std::string>{"other.ini.Zz99zz", "test.ini", "test.ini.202401",
                                        "test.ini.backup", "test.ini.velmora-Young1"}));
}

// Folders that someone else controls are not written into: a link planted
// there would send our write into a file of their choosing.
TEST(PrivateProfile, FoldersOpenToEveryoneAreNotWrittenInto) {
    TestHome home;
    std::string open = home.File("open");
    mkdir(open.c_str(), 0700);
    chmod(open.c_str(), 0777);
    setenv("VELMORA_HOME", open.c_str(), 1);
    EXPECT_FALSE(WritePrivateProfileString("Main", "Key", "v", kFile));
    EXPECT_EQ(LastProfileError().Reason, "every user may write to the folder " + open);
    EXPECT_EQ(FolderEntries(open), std::vector<std::string>{});

    // With the sticky bit (as /tmp) nobody may replace what is ours.
    chmod(open.c_str(), 01777);
    EXPECT_TRUE(WritePrivateProfileString("Main", "Key", "v", kFile));
}

TEST(PrivateProfile, FoldersAndLinksOfAnotherUserAreNotWrittenThrough) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    constexpr uid_t kOther = 65534;
    TestHome home;
    std::string theirs = home.File("theirs");
    mkdir(theirs.c_str(), 0755);
    ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
    setenv("VELMORA_HOME", theirs.c_str(), 1);
    EXPECT_FALSE(WritePrivateProfileString("Main", "Key", "v", kFile));
    EXPECT_EQ(LastProfileError().Reason, "the folder " + theirs + " belongs to another user");

    // A link that another user planted in our folder, aimed at a file of ours.
    setenv("VELMORA_HOME", home.Path().c_str(), 1);
    home.Write("victim.ini", "[Mine]\nx=1\n");
    ASSERT_EQ(symlink(home.File("victim.ini").c_str(), home.File(kFile).c_str()), 0);
    ASSERT_EQ(lchown(home.File(kFile).c_str(), kOther, kOther), 0);
    EXPECT_FALSE(WritePrivateProfileString("Mine", "x", "2", kFile));
    EXPECT_EQ(LastProfileError().Reason, "it is a link that another user made");
    EXPECT_EQ(Read("Mine", "x"), "<none>"); // not read through either
    EXPECT_EQ(home.Read("victim.ini"), "[Mine]\nx=1\n");
}

// A new file is the user's alone whatever the umask: with umask 000 it
// would otherwise be writable by every user.
TEST(PrivateProfile, ANewFileIsTheUsersAloneWhateverTheUmask) {
    TestHome home;
    const mode_t saved = umask(0);
    const bool written = WritePrivateProfileString("Main", "Key", "v", kFile);
    umask(saved);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(lstat(home.File(kFile).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // An existing file keeps the mode its owner gave it.
    ASSERT_EQ(chmod(home.File(kFile).c_str(), 0640), 0);
    ASSERT_TRUE(WritePrivateProfileString("Main", "Key", "w", kFile));
    ASSERT_EQ(lstat(home.File(kFile).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// In a folder that everyone may write to (with the sticky bit), a file that
// another user put in place of ours is neither read nor replaced.
TEST(PrivateProfile, AFileOfAnotherUserInASharedFolderIsNeitherReadNorReplaced) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    TestHome home;
    ASSERT_EQ(chmod(home.Path().c_str(), 01777), 0);
    home.Write(kFile, "[Main]\nKey=theirs\n");
    ASSERT_EQ(chown(home.File(kFile).c_str(), 65534, 65534), 0);
    EXPECT_EQ(Read("Main", "Key"), "<none>");
    EXPECT_FALSE(WritePrivateProfileString("Main", "Key", "ours", kFile));
    EXPECT_EQ(LastProfileError().Reason,
              std::string("the file cannot be read (") + std::strerror(EPERM) + ")");
    EXPECT_EQ(home.Read(kFile), "[Main]\nKey=theirs\n");
}

// Another user (a real process of a second account) keeps putting a link
// to our private file where our profile is about to be made, in a folder
// open to all with the sticky bit, while we write it again and again: not
// one byte of the private file ever reaches the profile or its link.
TEST(PrivateProfile, ALinkSwappedInWhileWritingNeverCopiesAPrivateFile) {
    OtherUser other;
    if (!other.Ready())
        GTEST_SKIP() << other.Why();
    char pattern[] = "/tmp/velmora-race-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string base = pattern;
    ASSERT_EQ(chmod(base.c_str(), 0755), 0);
    const std::string shared = base + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string secret = base + "/secret.txt";
    {
        std::ofstream out(secret);
        out << "[Main]\nSecret=the victim's\n";
    }
    ASSERT_EQ(chmod(secret.c_str(), 0644), 0); // readable for the attacker's link to point at
    ScopedEnv home("VELMORA_HOME", shared);
    const std::string profile = shared + "/" + kFile;

    // The attacker: link, unlink, link... until told to stop.
    const std::string stop = base + "/stop";
    pid_t attacker = fork();
    ASSERT_GE(attacker, 0);
    if (attacker == 0) {
        bool ran = other.Run([&] {
            while (access(stop.c_str(), F_OK) != 0) {
                symlink(secret.c_str(), profile.c_str());
                unlink(profile.c_str());
            }
            return true;
        });
        _exit(ran ? 0 : 1);
    }
    int copied = 0;
    for (int round = 0; round < 2000; ++round) {
        if (WritePrivateProfileString("Main", "Key", "ours", kFile)) {
            std::string text = ReadFile(profile);
            copied += text.find("Secret") != std::string::npos;
        }
        unlink(profile.c_str()); // ours, or a link of theirs
    }
    { std::ofstream(stop) << "1"; }
    int status = 0;
    waitpid(attacker, &status, 0);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(ReadFile(secret), "[Main]\nSecret=the victim's\n");
    std::filesystem::remove_all(base);
}

// The parse is reused only while the file is unchanged: an in-place rewrite
// of the same size, at once or after the file has settled, is seen.
TEST(PrivateProfile, EveryReadSeesTheFileAsItIsNow) {
    TestHome home;
    auto rewriteInPlace = [&](const std::string& bytes) {
        int fd = open(home.File(kFile).c_str(), O_WRONLY | O_TRUNC);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    };
    home.Write(kFile, "[A]\nk=1\n");
    EXPECT_EQ(Read("A", "k"), "1");
    rewriteInPlace("[A]\nk=2\n");
    EXPECT_EQ(Read("A", "k"), "2");

    timespec past[2] = {{std::time(nullptr) - 10, 0}, {std::time(nullptr) - 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, home.File(kFile).c_str(), past, 0), 0);
    EXPECT_EQ(Read("A", "k"), "2"); // settled: this parse is kept
    EXPECT_EQ(Read("A", "k"), "2");
    rewriteInPlace("[A]\nk=3\n");
    EXPECT_EQ(Read("A", "k"), "3");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "4", kFile));
    EXPECT_EQ(Read("A", "k"), "4");
}

} // namespace
