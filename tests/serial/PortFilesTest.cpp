// The port declarations and the COM number store in a settings folder that
// other users may reach: what another user (a real process of a second
// account) plants there is neither read nor written through, a lock held
// elsewhere ends in the busy message, and a crash's temporaries go.
#include "SerialTestFolders.h"

#include "platform/serial/ComNumberStore.h"
#include "platform/serial/DeclaredPorts.h"
#include "platform/serial/PortEnumeration.h"
#include "support/OtherUser.h"
#include "support/ReadFile.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// A settings folder as a shared machine may have it, reachable by every
// user: VELMORA_HOME points at it while the object lives.
class SharedSettings {
public:
    explicit SharedSettings(mode_t mode) : base_(MakeBase()), home_("VELMORA_HOME", Path()) {
        ::mkdir(Path().c_str(), 0700);
        ::chmod(Path().c_str(), mode);
    }
    ~SharedSettings() {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    std::string Path() const { return base_ + "/settings"; }
    std::string File(const std::string& name) const { return Path() + "/" + name; }

private:
    static std::string MakeBase() {
        std::string pattern = "/tmp/velmora-shared-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return {};
        ::chmod(pattern.c_str(), 0755);
        return pattern;
    }
    std::string base_;
    ScopedEnv home_;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class PortFilesTest : public ::testing::Test {
protected:
    SerialTestFolders folders_;
    OtherUser other_;
};

// Another user's declaration of COM40 for a device of theirs (/dev/null
// stands for their pty) would take the victim's job.
TEST_F(PortFilesTest, ADeclarationOfAnotherUserIsNotTaken) {
    if (!other_.Ready())
        GTEST_SKIP() << other_.Why();
    SharedSettings shared(01777);
    const std::string planted = "Name=COM40\nDevice=/dev/null\nDescription=theirs\n";
    // Their own "ports" folder, made before ours.
    ASSERT_TRUE(other_.Run([&] {
        return ::mkdir(shared.File("ports").c_str(), 0755) == 0 &&
               WriteText(shared.File("ports/COM40.port"), planted);
    }));
    std::vector<std::string> warnings;
    EXPECT_TRUE(platform::ReadDeclaredPorts(&warnings).empty());
    EXPECT_EQ(Joined(warnings), "port declarations in " + shared.File("ports") +
                                    " left out: the folder " + shared.File("ports") +
                                    " belongs to another user\n");
    platform::SerialDevice found;
    EXPECT_FALSE(platform::FindSerialDevice("COM40", found));
    std::string why;
    EXPECT_EQ(platform::DeclarePort({"COM41", "/dev/null", "ours"}, 0, &why), "");
    EXPECT_EQ(why, "the port cannot be declared in " + shared.File("ports") + ": the folder " +
                       shared.File("ports") + " belongs to another user");

    // Our own "ports" folder, open to all but sticky: their file in it.
    fs::remove_all(shared.File("ports"));
    ASSERT_EQ(::mkdir(shared.File("ports").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.File("ports").c_str(), 01777), 0);
    ASSERT_TRUE(other_.Run([&] { return WriteText(shared.File("ports/COM40.port"), planted); }));
    warnings.clear();
    EXPECT_TRUE(platform::ReadDeclaredPorts(&warnings).empty());
    EXPECT_EQ(Joined(warnings), "port declaration " + shared.File("ports/COM40.port") +
                                    " left out: a file of another user\n");
    EXPECT_FALSE(platform::FindSerialDevice("COM40", found));
    // Ours beside it is read.
    ASSERT_NE(platform::DeclarePort({"COM41", "/dev/null", "ours"}, 0, &why), "") << why;
    ASSERT_EQ(platform::ReadDeclaredPorts().size(), 1u);
    EXPECT_EQ(platform::ReadDeclaredPorts()[0].PortName, "COM41");
}

// A link or file of another user in place of comports.txt would choose
// which device a COM number means; their file behind the link stays theirs.
TEST_F(PortFilesTest, ComNumbersOfAnotherUserAreNeitherReadNorWrittenThrough) {
    if (!other_.Ready())
        GTEST_SKIP() << other_.Why();
    SharedSettings shared(01777);
    const std::string store = shared.File(platform::ComNumberStore::kFileName);
    const std::string theirs = shared.File("theirs.txt");
    ASSERT_TRUE(other_.Run([&] {
        return WriteText(theirs, "COM7\tusb:victim\n") &&
               ::symlink(theirs.c_str(), store.c_str()) == 0;
    }));
    EXPECT_TRUE(platform::ComNumberStore::StoredKeys().empty());
    std::vector<std::string> warnings;
    EXPECT_EQ(platform::ComNumberStore::NumbersFor({"usb:victim"}, {}, &warnings),
              std::vector<unsigned>{1});
    EXPECT_EQ(ReadFile(theirs), "COM7\tusb:victim\n");

    // Their regular file in its place.
    ::unlink(store.c_str());
    ASSERT_TRUE(other_.Run([&] { return WriteText(store, "COM9\tusb:victim\n"); }));
    EXPECT_TRUE(platform::ComNumberStore::StoredKeys().empty());
    EXPECT_EQ(platform::ComNumberStore::NumbersFor({"usb:victim"}, {}, &warnings),
              std::vector<unsigned>{1});
}

TEST_F(PortFilesTest, ComNumbersAreNotWrittenIntoAFolderOfAnotherUserOrOneOpenToAll) {
    const std::string folder = folders_.Home().File("open");
    ScopedEnv home("VELMORA_HOME", folder);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    std::vector<std::string> warnings;
    EXPECT_EQ(platform::ComNumberStore::NumbersFor({"usb:a", "usb:b"}, {}, &warnings),
              (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(Joined(warnings), "the COM numbers of new ports are not kept in " + folder +
                                    "/comports.txt: every user may write to the folder " + folder +
                                    "\n");
    EXPECT_TRUE(fs::is_empty(folder));
    std::string why;
    EXPECT_EQ(platform::DeclarePort({"COM40", "/dev/null", "ours"}, 0, &why), "");
    EXPECT_EQ(why, "the port cannot be declared in " + folder +
                       "/ports: every user may write to the folder " + folder);
    EXPECT_TRUE(fs::is_empty(folder));

    if (!other_.Ready())
        return; // the rest needs another account
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), other_.Uid(), other_.Gid()), 0);
    warnings.clear();
    platform::ComNumberStore::NumbersFor({"usb:a"}, {}, &warnings);
    EXPECT_EQ(Joined(warnings), "the COM numbers of new ports are not kept in " + folder +
                                    "/comports.txt: the folder " + folder +
                                    " belongs to another user\n");
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PortFilesTest, AComNumberLockHeldElsewhereEndsInTheBusyMessage) {
    const std::string store = folders_.Home().File(platform::ComNumberStore::kFileName);
    // Another program's lock: flock locks belong to the open file, so a
    // second open of the lock file stands for another process.
    int other = ::open((store + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    std::vector<std::string> warnings;
    EXPECT_EQ(platform::ComNumberStore::NumbersFor({"usb:a"}, {}, &warnings),
              std::vector<unsigned>{1});
    EXPECT_EQ(Joined(warnings), "the COM numbers of new ports are not kept in " + store +
                                    ": the settings folder " + folders_.Home().Path() +
                                    " is busy: another program holds its lock\n");
    EXPECT_FALSE(fs::exists(store));
    ::close(other);
    warnings.clear();
    EXPECT_EQ(platform::ComNumberStore::NumbersFor({"usb:a"}, {}, &warnings),
              std::vector<unsigned>{1});
    EXPECT_EQ(warnings, std::vector<std::string>{});
    EXPECT_EQ(ReadFile(store), "COM1\tusb:a\n");
}

TEST_F(PortFilesTest, TemporariesACrashLeftAreRemovedOnceStale) {
    const TestHome& home = folders_.Home();
    ASSERT_EQ(::mkdir(home.File("ports").c_str(), 0700), 0);
    auto make = [&](const std::string& name, bool old) {
        home.Write(name, "partial");
        if (old) {
            timespec times[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
            utimensat(AT_FDCWD, home.File(name).c_str(), times, 0);
        }
    };
    make("comports.txt.velmora-Ab12Cd", true);     // ours, from a crash
    make("comports.txt.Xq3rTz", true);             // an earlier version's
    make("comports.txt.velmora-Young1", false);    // perhaps written right now
    make("comports.txt.backup", true);             // the operator's
    make("ports/COM5.port.velmora-Ab12Cd", true);  // ours, from a crash
    make("ports/COM6.port.Q1w2E3", true);          // an earlier version's
    make("ports/COM7.port.velmora-Young1", false); // perhaps written right now
    make("ports/notes.txt.Q1w2E3", true);          // not a declaration's
    platform::ComNumberStore::NumbersFor({"usb:a"}, {});
    std::string why;
    ASSERT_NE(platform::DeclarePort({"COM40", "/dev/null", "ours"}, 0, &why), "") << why;
    auto names = [&](const std::string& folder) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(names(home.Path()),
              (std::vector<std::string>{"comports.txt", "comports.txt.backup", "comports.txt.lock",
                                        "comports.txt.velmora-Young1"}));
    EXPECT_EQ(
        names(home.File("ports")),
        (std::vector<std::string>{"COM40.port", "COM7.port.velmora-Young1", "notes.txt.Q1w2E3"}));
}

} // namespace
