/*
 * Tests how serial ports are discovered, numbered and described, using a fake device tree and a
 * settings folder in place of the machine's own. Devices found in the tree get COM numbers that
 * are stored on disk under a key for the device, and declared ports, each a small file naming its
 * own number, are added after them. Most tests arrange the tree, the stored numbers and the
 * declarations first and then compare a listing. That order matters, because enumerating gives
 * numbers to new devices and stores them. The end of the file covers parsing COM names and the
 * hint for a device that may not be opened.
 */
#include "FakeDeviceTree.h"
#include "SerialTestFolders.h"

#include "platform/serial/ComNumberStore.h"
#include "platform/serial/DeclaredPorts.h"
#include "platform/serial/DeviceAccessHint.h"
#include "platform/serial/PortEnumeration.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::SerialDevice;

// Enumerates afresh and gives one "port path description" line per device, in the order discovery
// returns them. A call is not a mere look: it can store numbers for new devices, which later calls
// then see. The check inside is an EXPECT because an ASSERT cannot be used in a function that
// returns a value.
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
    // Must stay above tree_, which is initialised from it: members are built in the order they are
    // declared.
    SerialTestFolders folders_;
    FakeDeviceTree tree_{folders_.DeviceTree()};
};

TEST_F(PortEnumerationTest, DescribesPresentDevicesByTheirKind) {
    tree_.AddOnBoard("ttyS0", "00:05", 4);
    tree_.AddOnBoard("ttyS1", "00:06", 0); // a placeholder: no UART behind it
    tree_.AddUsbSerial("ttyUSB0", "1-2", "067b");
    tree_.AddUsbSerial("ttyUSB1", "1-3", "0403");
    tree_.AddAcm("ttyACM0", "1-4", "2341");
    tree_.AddVirtual("tty1");
    // The numbers do not follow the order of adding: ttyACM0 came after both ttyUSB devices but
    // gets COM2. Vendor 067b selects the Prolific description, 0403 the general one. ttyS1 (type
    // 0) and tty1 (no device link) are left out and use up no number.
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
    // Remove drops only the entry under class/tty, so the device folders behind it have to go
    // separately.
    tree_.RemoveAll("devices/pci0000:00");
    tree_.AddUsbSerial("ttyUSB0", "1-3", "0403");
    tree_.AddUsbSerial("ttyUSB1", "1-2", "067b");
    // Socket 1-2 was COM1 as ttyUSB0 and is still COM1 as ttyUSB1. These lines follow the COM
    // numbers, not the tty names.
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
    // A stored line is the COM name, a tab and the device's key. The key of an adapter begins with
    // "usb:", that of an on-board port is "tty:" and its name.
    EXPECT_NE(stored.find("COM3\tusb:"), std::string::npos) << stored;
}

TEST_F(PortEnumerationTest, NewDeviceTakesTheLowestFreeNumber) {
    // Neither ttyS7 nor ttyS8 is in the tree, yet their stored numbers stay reserved.
    folders_.Home().Write(platform::ComNumberStore::kFileName,
                          "COM1\ttty:ttyS7\nCOM3\ttty:ttyS8\n");
    // An owner of 0 ties the declaration to no process. The result is empty when declaring fails.
    ASSERT_NE(platform::DeclarePort({"COM2", "/dev/null", "Declared"}, 0), "");
    tree_.AddOnBoard("ttyS0", "00:05", 4);
    tree_.AddOnBoard("ttyS1", "00:06", 4);
    // 1 and 3 are stored and 2 is declared, so the new ports get 4 and 5. COM2 comes last because
    // declared ports follow those of the tree.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"COM4 /dev/ttyS0 Communications Port",
                                                   "COM5 /dev/ttyS1 Communications Port",
                                                   "COM2 /dev/null Declared"}));
    // The two numbers just given out count as well, which leaves 6 as the lowest free one.
    EXPECT_EQ(platform::FreePortName(), "COM6");
}

TEST_F(PortEnumerationTest, DeclaredPortsCountOnlyWhileTheirDeviceAndOwnerLive) {
    const pid_t child = EndedProcessId();
    // A pid of 0 would mean "no owner" and keep the orphan listed, so the id has to be a real one.
    ASSERT_GT(child, 0);
    ASSERT_NE(platform::DeclarePort({"COM20", "/dev/null", "Mine"}, getpid()), "");
    ASSERT_NE(platform::DeclarePort({"COM21", "/dev/null", "Orphan"}, child), "");
    ASSERT_NE(platform::DeclarePort({"COM22", folders_.Home().File("gone"), "Unplugged"}, 0), "");
    folders_.Home().Write("plain", "x");
    // The path exists but is a regular file, which is not enough to count as a device.
    ASSERT_NE(platform::DeclarePort({"COM23", folders_.Home().File("plain"), "Not a device"}, 0),
              "");
    std::string withdrawn = platform::DeclarePort({"COM24", "/dev/null", "Withdrawn"}, 0);
    // What DeclarePort returned is what identifies the declaration when it is withdrawn.
    ASSERT_TRUE(platform::WithdrawPort(withdrawn));
    EXPECT_EQ(Listing(), std::vector<std::string>{"COM20 /dev/null Mine"});
}

TEST_F(PortEnumerationTest, DeclarationsCannotBreakTheirLines) {
    // A declaration is stored as "key=value" lines, so a line break inside the description would
    // end it early. Tab, newline and carriage return each become one blank, hence the blank at the
    // end of the expected line.
    ASSERT_NE(platform::DeclarePort({"COM9", "/dev/null", "Virtual\tUSB\nEngraver\r"}, 0), "");
    EXPECT_EQ(Listing(), std::vector<std::string>{"COM9 /dev/null Virtual USB Engraver "});
}

TEST_F(PortEnumerationTest, WithoutTheDeviceTreeNothingIsFound) {
    ASSERT_NE(platform::DeclarePort({"COM9", "/dev/null", "Declared"}, 0), "");
    platform::SetDeviceTreeRoot(folders_.Home().File("missing"));
    // Starts with one entry to show that a failed enumeration empties the list instead of leaving
    // old devices in it. The declared port is not reported either.
    std::vector<SerialDevice> devices = {SerialDevice{}};
    EXPECT_FALSE(platform::EnumerateSerialDevices(devices));
    EXPECT_TRUE(devices.empty());
}

TEST_F(PortEnumerationTest, FindsADeviceByItsPortNumber) {
    // Names are compared by number, so "com05" is found as "COM5": neither case nor leading zeros
    // matter.
    ASSERT_NE(platform::DeclarePort({"com05", "/dev/null", "Declared"}, 0), "");
    SerialDevice device;
    ASSERT_TRUE(platform::FindSerialDevice("COM5", device));
    EXPECT_EQ(device.DevicePath, "/dev/null");
    EXPECT_FALSE(platform::FindSerialDevice("COM6", device));
    // A name that is not a COM name finds nothing, whatever its digits.
    EXPECT_FALSE(platform::FindSerialDevice("LPT1", device));
}

// Declarations written by hand, in the folder where discovery reads them.
void WriteDeclaration(const SerialTestFolders& folders, const std::string& file,
                      const std::string& text) {
    // No DeclarePort call has to come first, so the folder may not exist yet.
    std::filesystem::create_directories(folders.Home().File("ports"));
    folders.Home().Write("ports/" + file, text);
}

// The name goes in as given, so that a case can write one such as "COM0" or "com004".
std::string Declaration(const std::string& name, const std::string& device) {
    return "Name=" + name + "\nDevice=" + device + "\nDescription=Declared\n";
}

// One conflict between a declaration and a number already in use. The declaration in b.port, for
// /dev/zero, is the one that must lose in each case.
struct LeftOutCase {
    const char* Name;
    const char* Stored;    // comports.txt, "" for none
    const char* FirstName; // a.port, "" for none
    const char* SecondName;
    // The expected "port path" pairs, without descriptions.
    std::vector<std::string> Listed;
    const char* Warning; // what the one warning says
};

void PrintTo(const LeftOutCase& test, std::ostream* out) { *out << test.Name; }

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LeftOutTest : public PortEnumerationTest,
                    public ::testing::WithParamInterface<LeftOutCase> {};

// No two rows may have one COM number: a job for one would go to the other.
TEST_P(LeftOutTest, ADeclarationWhoseNumberIsTakenIsLeftOutWithOneWarning) {
    const LeftOutCase& test = GetParam();
    // Takes COM1 unless the case stores another number for ttyS0.
    tree_.AddOnBoard("ttyS0", "00:05", 4);
    if (*test.Stored)
        folders_.Home().Write(platform::ComNumberStore::kFileName, test.Stored);
    // The two files name different devices, so the listing shows which of them won: with COM4 in
    // both, /dev/null from a.port stays.
    if (*test.FirstName)
        WriteDeclaration(folders_, "a.port", Declaration(test.FirstName, "/dev/null"));
    WriteDeclaration(folders_, "b.port", Declaration(test.SecondName, "/dev/zero"));
    std::vector<SerialDevice> devices;
    std::vector<std::string> warnings;
    ASSERT_TRUE(platform::EnumerateSerialDevices(devices, &warnings));
    std::vector<std::string> listed;
    for (const SerialDevice& device : devices)
        listed.push_back(device.PortName + " " + device.DevicePath);
    EXPECT_EQ(listed, test.Listed);
    // An ASSERT, since the lines below index the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(test.Warning), std::string::npos) << warnings[0];
    // The warning has to name the device that was left out, not only the one that holds the
    // number.
    EXPECT_NE(warnings[0].find("/dev/zero"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find('\n'), std::string::npos);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Declarations, LeftOutTest,
    ::testing::Values(
        LeftOutCase{"TwoDeclarationsOfOneName", "", "COM4", "COM4",
                    {"COM1 /dev/ttyS0", "COM4 /dev/null"}, "COM4 is already the port of /dev/null"},
        LeftOutCase{"OneNumberWithLeadingZeros", "", "COM4", "com004",
                    {"COM1 /dev/ttyS0", "COM4 /dev/null"}, "COM4 is already the port of /dev/null"},
        // Given to the on-board port before the declaration came.
        LeftOutCase{"TheNumberOfAnOnBoardPort", "COM3\ttty:ttyS0\n", "", "COM3",
                    {"COM3 /dev/ttyS0"}, "COM3 is already the port of /dev/ttyS0"},
        LeftOutCase{"ComZero", "", "", "COM0", {"COM1 /dev/ttyS0"}, "COM0 is no port number"},
        LeftOutCase{"MoreDigitsThanAPortNumberHas", "", "", "COM0000000000000062",
                    {"COM1 /dev/ttyS0"}, "COM0000000000000062 is no port number"}),
    CaseName());
// clang-format on

TEST_F(PortEnumerationTest, ANumberTakenInTheTreeIsFoundWithoutGivingOutNumbers) {
    // Only ttyS0 has a number. A listing would give ttyS1 the free COM1, but the query must not.
    folders_.Home().Write(platform::ComNumberStore::kFileName, "COM3\ttty:ttyS0\n");
    tree_.AddOnBoard("ttyS0", "00:05", 4);
    tree_.AddOnBoard("ttyS1", "00:06", 4); // new: no number yet
    std::string device;
    EXPECT_TRUE(platform::NumberIsTakenInTheTree(3, device));
    EXPECT_EQ(device, "/dev/ttyS0");
    // 1 is still free: ttyS1 is present but has not been given a number.
    EXPECT_FALSE(platform::NumberIsTakenInTheTree(1, device));
    // The unchanged file proves that asking stored nothing.
    EXPECT_EQ(folders_.Home().Read(platform::ComNumberStore::kFileName), "COM3\ttty:ttyS0\n");
}

TEST_F(PortEnumerationTest, ANumberStoredTwiceStaysWithItsFirstDevice) {
    // The first line wins, so ttyS1 is treated as new and gets the lowest free number, 2.
    folders_.Home().Write(platform::ComNumberStore::kFileName,
                          "COM1\ttty:ttyS0\nCOM1\ttty:ttyS1\n");
    tree_.AddOnBoard("ttyS0", "00:05", 4);
    tree_.AddOnBoard("ttyS1", "00:06", 4);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"COM1 /dev/ttyS0 Communications Port",
                                                   "COM2 /dev/ttyS1 Communications Port"}));
}

// Anyone who may write the folder may put anything there: discovery (once a
// second on the window's thread) must neither wait on it nor read it whole.
TEST_F(PortEnumerationTest, HostileDeclarationFilesNeitherHangNorFloodDiscovery) {
    // The second Name stands behind 1,048,576 bytes of filler and must have no effect: the port is
    // listed as COM8, not COM9.
    WriteDeclaration(folders_, "big.port",
                     Declaration("COM8", "/dev/null") + std::string(1 << 20, 'x') +
                         "\nName=COM9\n");
    // Each line ends in a carriage return and a newline; the return must not become part of the
    // value, or the device path would not match.
    WriteDeclaration(folders_, "crlf.port",
                     "Name=COM7\r\nDevice=/dev/null\r\nDescription=Written on Windows\r\n");
    const std::string ports = folders_.Home().File("ports/");
    // Opening a FIFO for reading normally blocks until a writer comes, and here none ever does.
    ASSERT_EQ(mkfifo((ports + "fifo.port").c_str(), 0600), 0);
    // This device and /dev/zero never reach an end of file, so reading to the end would not
    // finish.
    ASSERT_EQ(symlink("/dev/urandom", (ports + "random.port").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (ports + "zero.port").c_str()), 0);
    std::vector<SerialDevice> devices;
    std::vector<std::string> warnings;
    ASSERT_TRUE(platform::EnumerateSerialDevices(devices, &warnings));
    std::vector<std::string> listed;
    for (const SerialDevice& device : devices)
        listed.push_back(device.PortName + " " + device.DevicePath + " " + device.Description);
    // Declarations come in the order of their file names, not of their numbers: big.port with COM8
    // stands before crlf.port with COM7. The warnings below follow the same order.
    EXPECT_EQ(listed, (std::vector<std::string>{"COM8 /dev/null Declared",
                                                "COM7 /dev/null Written on Windows"}));
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("fifo.port left out: not a regular file"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("random.port left out: a link"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("zero.port left out: a link"), std::string::npos) << warnings[2];
}

TEST_F(PortEnumerationTest, APortAPresentDeclarationHasIsNotDeclaredAgain) {
    ASSERT_NE(platform::DeclarePort({"COM5", "/dev/null", "First"}, getpid()), "");
    // Both spellings mean number 5, so both are refused, and the reason gives the name as COM5
    // each time.
    for (const char* name : {"COM5", "com05"}) {
        std::string why;
        EXPECT_EQ(platform::DeclarePort({name, "/dev/zero", "Second"}, getpid(), &why), "") << name;
        EXPECT_NE(why.find("COM5 is already declared for /dev/null"), std::string::npos) << why;
    }
    // The refused attempts left nothing behind: the port still leads to /dev/null.
    EXPECT_EQ(Listing(), std::vector<std::string>{"COM5 /dev/null First"});

    // A declaration whose owner has gone is stale, and taken over.
    const pid_t child = EndedProcessId();
    ASSERT_GT(child, 0);
    ASSERT_NE(platform::DeclarePort({"COM6", "/dev/null", "Gone"}, child), "");
    // Succeeds although COM6 was declared before and its device exists, because the owner no
    // longer runs. The listing then shows the new device only.
    EXPECT_NE(platform::DeclarePort({"COM6", "/dev/zero", "Taken over"}, getpid()), "");
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"COM5 /dev/null First", "COM6 /dev/zero Taken over"}));
}

struct NumberCase {
    // Both the text to parse and the source of the test's name.
    const char* Name;
    // 0 means that the text is not a usable COM name, which is why COM0 itself gives 0.
    unsigned Number;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.Name; }

class ComNumberTest : public ::testing::TestWithParam<NumberCase> {};

// Case and leading zeros are ignored, so "COM007" gives 7, but the whole rest must be digits:
// "COM1 " gives 0. Nine digits are accepted, while the long run of zeros before 62 gives 0
// although its value is small.
TEST_P(ComNumberTest, ReadsTheNumberOfAComName) {
    EXPECT_EQ(platform::ComNumberOf(GetParam().Name), GetParam().Number) << GetParam().Name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, ComNumberTest,
                         ::testing::Values(NumberCase{"COM1", 1}, NumberCase{"com12", 12},
                                           NumberCase{"COM007", 7}, NumberCase{"COM", 0},
                                           NumberCase{"COMX", 0}, NumberCase{"COM1 ", 0},
                                           NumberCase{"LPT1", 0}, NumberCase{"COM0", 0},
                                           NumberCase{"COM999999999", 999999999},
                                           NumberCase{"COM0000000000000062", 0}),
                         [](const auto& info) {
                             // googletest allows only letters, digits and underscores in these
                             // names, and they must differ: "COM1 " becomes "COM1_" and so stays
                             // apart from "COM1".
                             std::string name = info.param.Name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             // An empty test name is not allowed either.
                             return name.empty() ? std::string("Empty") : name;
                         });
// clang-format on

TEST(DeviceAccessHintTest, NamesTheGroupThatOwnsTheDevice) {
    SerialTestFolders folders;
    // Null where the system has no such group; the first half of the test is then skipped.
    const group* dialout = getgrnam("dialout");
    std::string device = folders.Home().File("ttyUSB0");
    folders.Home().Write("ttyUSB0", "");
    // A uid of -1 leaves the owner as it is. Without root rights the call succeeds only for a
    // group the user belongs to, so on other machines this part does not run.
    if (dialout && chown(device.c_str(), static_cast<uid_t>(-1), dialout->gr_gid) == 0) {
        // Owner and group may read and write, others may do nothing, so joining the group is what
        // gives access.
        chmod(device.c_str(), 0660);
        std::string hint = platform::DeviceAccessHint(device);
        EXPECT_NE(hint.find("group \"dialout\""), std::string::npos) << hint;
        EXPECT_NE(hint.find("usermod -aG dialout"), std::string::npos) << hint;
        // The hint has to fit on one line.
        EXPECT_EQ(hint.find('\n'), std::string::npos);
    }
    // Only root may: the way is to have it given to a group.
    std::string hint = platform::DeviceAccessHint("/sys/kernel/uevent_seqnum");
    EXPECT_NE(hint.find("administrator"), std::string::npos) << hint;
    EXPECT_NE(hint.find("dialout"), std::string::npos) << hint;
}

} // namespace
