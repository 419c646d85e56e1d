// The lock files that serial programs on Linux share, as the port takes and
// honours them: a pty stands for the device, the lock folder is the test's.

#include "SerialTestFolders.h"
#include "TestPty.h"

#include "platform/serial/SerialPort.h"
#include "platform/serial/UucpLock.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/ReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The 4-byte binary form of older programs.
std::string BinaryPid(pid_t pid) {
    std::int32_t value = pid;
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string PidText(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

class UucpLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.Opened());
        device_ = pty_.Device();
        lock_ = folders_.LockFolder() + "/" + platform::UucpLock::LockFileName(device_);
    }

    std::unique_ptr<platform::SerialPort> Open(platform::SerialError& error) {
        return platform::SerialPort::Open(device_, error);
    }
    std::string LockText() const { return ReadFile(lock_); }
    void WriteLock(const std::string& text) const { std::ofstream(lock_) << text; }

    SerialTestFolders folders_;
    TestPty pty_;
    std::string device_;
    std::string lock_;
};

TEST_F(UucpLockTest, AnOpenPortHoldsTheLockWithItsPidInTheSharedForm) {
    platform::SerialError error;
    auto port = Open(error);
    ASSERT_TRUE(port);
    EXPECT_EQ(LockText(), PidText(getpid())); // ten characters and a newline
    port.reset();
    EXPECT_FALSE(std::filesystem::exists(lock_));
}

struct HolderCase {
    const char* Name;
    std::string Text;
};
void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.Name; }

class LiveLockTest : public UucpLockTest, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(LiveLockTest, APortThatAnotherProgramHoldsIsLeftAlone) {
    WriteLock(GetParam().Text);
    platform::SerialError error = platform::SerialError::None;
    EXPECT_FALSE(Open(error));
    EXPECT_EQ(error, platform::SerialError::InUse);
    EXPECT_EQ(LockText(), GetParam().Text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Holders, LiveLockTest,
    ::testing::Values(HolderCase{"LivingProgram", PidText(getppid())},
                      HolderCase{"LivingProgramUnpadded", std::to_string(getppid()) + "\n"},
                      HolderCase{"LivingProgramBinaryPid", BinaryPid(getppid())},
                      // Not (yet) a pid, and young: another program may be writing it.
                      HolderCase{"NoPidInIt", "garbage\n"},
                      HolderCase{"EmptyAndYoung", ""}),
    CaseName());
// clang-format on

struct StaleCase {
    const char* Name;
    std::string Text;
    int AgeSeconds; // how long ago the file was last written
};
void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.Name; }

class StaleLockTest : public UucpLockTest, public ::testing::WithParamInterface<StaleCase> {};

// A lock whose owner has gone, or that holds no pid and is older than a
// minute, never blocks the port: it is removed (and said so), and the port
// takes the lock.
TEST_P(StaleLockTest, IsRemovedAndTaken) {
    WriteLock(GetParam().Text);
    const auto written = std::filesystem::last_write_time(lock_);
    std::filesystem::last_write_time(lock_, written - std::chrono::seconds(GetParam().AgeSeconds));
    platform::SerialError error;
    testing::internal::CaptureStderr();
    auto port = Open(error);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(port);
    EXPECT_EQ(LockText(), PidText(getpid()));
    EXPECT_NE(said.find("removed the stale lock file " + lock_), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Locks, StaleLockTest,
    ::testing::Values(StaleCase{"EndedProgram", PidText(EndedProcessId()), 0},
                      StaleCase{"EndedProgramBinaryPid", BinaryPid(EndedProcessId()), 0},
                      StaleCase{"EmptyAndOld", "", 61},
                      StaleCase{"NoPidAndOld", "garbage\n", 61}),
    CaseName());
// clang-format on

TEST_F(UucpLockTest, AHeldPortSaysWhichLockFileAndProcessHoldIt) {
    WriteLock(PidText(getppid()));
    platform::SerialError error;
    std::string why;
    EXPECT_FALSE(platform::SerialPort::Open(device_, error, &why));
    EXPECT_EQ(
        why.rfind("the lock file " + lock_ + " names process " + std::to_string(getppid()), 0), 0u)
        << why;
}

// Without a lock file, a device another opener made exclusive is in use,
// and the reason says so: root, whom the mark does not stop, finds the mark;
// anyone else has the open refused.
TEST_F(UucpLockTest, AnExclusiveDeviceWithoutALockFileSaysWhatWasFound) {
    const int other = ::open(device_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    platform::SerialError error;
    std::string why;
    EXPECT_FALSE(platform::SerialPort::Open(device_, error, &why));
    EXPECT_EQ(error, platform::SerialError::InUse);
    EXPECT_NE(why.find(geteuid() == 0 ? "(TIOCEXCL)" : "(exclusive, EBUSY)"), std::string::npos)
        << why;
    ioctl(other, TIOCNXCL);
    ::close(other);
}

TEST_F(UucpLockTest, WithoutAWritableLockFolderThePortOpensAndFlockStillGuardsIt) {
    folders_.Home().Write("a-file", "");
    platform::UucpLock::SetLockFolders(
        {folders_.Home().File("a-file"), folders_.Home().File("no-such-folder")});
    platform::SerialError error;
    auto port = Open(error);
    ASSERT_TRUE(port);
    EXPECT_FALSE(Open(error));
    EXPECT_EQ(error, platform::SerialError::InUse);
}

TEST_F(UucpLockTest, OneFolderUnderTwoNamesGetsOneLock) {
    const std::string link = folders_.Home().File("var-lock");
    ASSERT_EQ(symlink(folders_.LockFolder().c_str(), link.c_str()), 0);
    platform::UucpLock::SetLockFolders({link, folders_.LockFolder()});
    platform::SerialError error;
    auto port = Open(error);
    ASSERT_TRUE(port);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folders_.LockFolder()))
        files += entry.path().filename().string().rfind("LCK..", 0) == 0;
    EXPECT_EQ(files, 1u);
}

struct NameCase {
    const char* Device;
    const char* LockName;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Device; }

class LockNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(LockNameTest, NamedAfterTheDevice) {
    EXPECT_EQ(platform::UucpLock::LockFileName(GetParam().Device), GetParam().LockName);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Devices, LockNameTest,
                         ::testing::Values(NameCase{"/dev/ttyUSB0", "LCK..ttyUSB0"},
                                           NameCase{"/dev/ttyS1", "LCK..ttyS1"},
                                           NameCase{"/dev/pts/3", "LCK..pts_3"}),
                         [](const auto& info) {
                             std::string name = info.param.LockName + 5;
                             return name;
                         });
// clang-format on

} // namespace
