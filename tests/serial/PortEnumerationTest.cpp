#include "FakeDeviceTree.h"
#include "SerialTestFolders.h"

#include "platform/serial/ComNumberStore.h"
#include "platform/serial/DeclaredPorts.h"
#include "platform/serial/DeviceAccessHint.h"
#include "platform/serial/PortEnumeration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::SerialDevice;

std::vector<std::string> Listing() {
    std::vector<SerialDevice> devices;
    EXPECT_TRUE(platform::EnumerateSerialDevices(devices));
    std::vector<std::string> lines;
    for (const SerialDevice& device : devices)
        lines.push_back(device.PortName + " " + device.DevicePath + " " + device.Description);
    return lines;
}

class PortEnumerationTest : public ::testing::Test {
protected:
    SerialTestFolders folders_;
    FakeDeviceTree tree_{folders_.DeviceTree()};
};

TEST_F(PortEnumerationTest, DescribesPresentDevicesLikeTheOriginalPlatform) {
    tree_.AddOnBoard("ttyS0", "00:05", 4);
    tree_.AddOnBoard("ttyS1", "00:06", 0); // a placeholder: no UART behind it
    tree_.AddUsbSerial("ttyUSB0", "1-2", "067b");
    tree_.AddUsbSerial("ttyUSB1", "1-3", "0403");
    tree_.AddAcm("ttyACM0", "1-4", "2341");
    tree_.AddVirtual("tty1");
    EXPECT_EQ(Listing(), (std::vector<std::string>{
                             "COM1 /dev/ttyS0 Communications Port",
                             "COM2 /dev/ttyACM0 USB Serial Device",
                             "COM3 /dev/ttyUSB0 Prolific USB-to-Serial Comm Port",
                             "COM4 /dev/ttyUSB1 USB Serial Port",
                         }));
}

TEST_F(PortEnumerationTest, SameAdapterInTheSameSocketKeepsItsNumber) {
    tree_.AddUsbSerial("ttyUSB0", "1-2", "067b");
    tree_.AddUsbSerial("ttyUSB1", "1-3", "0403");
    ASSERT_EQ(Listing(),
              (std::vector<std::string>{"COM1 /dev/ttyUSB0 Prolific USB-to-Serial Comm Port",
                                        "COM2 /dev/ttyUSB1 USB Serial Port"}));
    // Both unplugged, plugged back the other way round: the ttys swap, the
    // numbers stay with the sockets.
    for (const char* name : {"ttyUSB0", "ttyUSB1"})
        tree_.Remove(name);
    tree_.RemoveAll("devices/pci0000:00");
    tree_.AddUsbSerial("ttyUSB0", "1-3", "0403");
    tree_.AddUsbSerial("ttyUSB1", "1-2", "067b");
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"COM1 /dev/ttyUSB1 Prolific USB-to-Serial Comm Port",
                                        "COM2 /dev/ttyUSB0 USB Serial Port"}));
    // A new adapter takes the lowest number no device has had, even while
    // the socket of COM2 is empty.
    tree_.Remove("ttyUSB0");
    tree_.AddUsbSerial("ttyUSB2", "1-5.1", "10c4");
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"COM1 /dev/ttyUSB1 Prolific USB-to-Serial Comm Port",
                                        "COM3 /dev/ttyUSB2 USB Serial Port"}));
    // Kept on disk, so a restart (every call reads afresh) gives the same.
    std::string stored = folders_.Home().Read(platform::ComNumberStore::kFileName);
    EXPECT_NE(stored.find("COM3\tusb:"), std::string::npos) << stored;
}

TEST_F(PortEnumerationTest, NewDeviceTakesTheLowestFreeNumber) {
    folders_.Home().Write(platform::ComNumberStore::kFileName,
                          "COM1\ttty:ttyS7\nCOM3\ttty:ttyS8\n");
    ASSERT_NE(platform::DeclarePort({"COM2", "/dev/null", "Declared"}, 0), "");
    tree_.AddOnBoard("ttyS0", "00:05", 4);
    tree_.AddOnBoard("ttyS1", "00:06", 4);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"COM4 /dev/ttyS0 Communications Port",
                                                   "COM5 /dev/ttyS1 Communications Port",
                                                   "COM2 /dev/null Declared"}));
    EXPECT_EQ(platform::FreePortName(), "COM6");
}

TEST_F(PortEnumerationTest, DeclaredPortsCountOnlyWhileTheirDeviceAndOwnerLive) {
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    ASSERT_NE(platform::DeclarePort({"COM20", "/dev/null", "Mine"}, getpid()), "");
    ASSERT_NE(platform::DeclarePort({"COM21", "/dev/null", "Orphan"}, child), "");
    ASSERT_NE(platform::DeclarePort({"COM22", folders_.Home().File("gone"), "Unplugged"}, 0), "");
    folders_.Home().Write("plain", "x");
    ASSERT_NE(platform::DeclarePort({"COM23", folders_.Home().File("plain"), "Not a device"}, 0),
              "");
    std::string withdrawn = platform::DeclarePort({"COM24", "/dev/null", "Withdrawn"}, 0);
    ASSERT_TRUE(platform::WithdrawPort(withdrawn));
    EXPECT_EQ(Listing(), std::vector<std::string>{"COM20 /dev/null Mine"});
}

TEST_F(PortEnumerationTest, DeclarationsCannotBreakTheirLines) {
    ASSERT_NE(platform::DeclarePort({"COM9", "/dev/null", "Virtual\tUSB\nEngraver\r"}, 0), "");
    EXPECT_EQ(Listing(), std::vector<std::string>{"COM9 /dev/null Virtual USB Engraver "});
}

TEST_F(PortEnumerationTest, WithoutTheDeviceTreeNothingIsFound) {
    ASSERT_NE(platform::DeclarePort({"COM9", "/dev/null", "Declared"}, 0), "");
    platform::SetDeviceTreeRoot(folders_.Home().File("missing"));
    std::vector<SerialDevice> devices = {SerialDevice{}};
    EXPECT_FALSE(platform::EnumerateSerialDevices(devices));
    EXPECT_TRUE(devices.empty());
}

TEST_F(PortEnumerationTest, FindsADeviceByItsPortNumber) {
    ASSERT_NE(platform::DeclarePort({"com05", "/dev/null", "Declared"}, 0), "");
    SerialDevice device;
    ASSERT_TRUE(platform::FindSerialDevice("COM5", device));
    EXPECT_EQ(device.DevicePath, "/dev/null");
    EXPECT_FALSE(platform::FindSerialDevice("COM6", device));
    EXPECT_FALSE(platform::FindSerialDevice("LPT1", device));
}

struct NumberCase {
    const char* Name;
    unsigned Number;
};

class ComNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ComNumberTest, ReadsTheNumberOfAComName) {
    EXPECT_EQ(platform::ComNumberOf(GetParam().Name), GetParam().Number) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(Names, ComNumberTest,
                         ::testing::Values(NumberCase{"COM1", 1}, NumberCase{"com12", 12},
                                           NumberCase{"COM007", 7}, NumberCase{"COM", 0},
                                           NumberCase{"COMX", 0}, NumberCase{"COM1 ", 0},
                                           NumberCase{"LPT1", 0}));

TEST(DeviceAccessHintTest, NamesTheGroupThatOwnsTheDevice) {
    SerialTestFolders folders;
    const group* dialout = getgrnam("dialout");
    std::string device = folders.Home().File("ttyUSB0");
    folders.Home().Write("ttyUSB0", "");
    if (dialout && chown(device.c_str(), static_cast<uid_t>(-1), dialout->gr_gid) == 0) {
        chmod(device.c_str(), 0660);
        std::string hint = platform::DeviceAccessHint(device);
        EXPECT_NE(hint.find("group \"dialout\""), std::string::npos) << hint;
        EXPECT_NE(hint.find("usermod -aG dialout"), std::string::npos) << hint;
        EXPECT_EQ(hint.find('\n'), std::string::npos);
    }
    // Only root may: the way is to have it given to a group.
    std::string hint = platform::DeviceAccessHint("/sys/kernel/uevent_seqnum");
    EXPECT_NE(hint.find("administrator"), std::string::npos) << hint;
    EXPECT_NE(hint.find("dialout"), std::string::npos) << hint;
}

} // namespace
