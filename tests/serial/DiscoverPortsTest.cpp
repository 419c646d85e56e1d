/*
 * Checks the way from declared serial ports to the list shown to the user. Tests declare ports,
 * either through DeclarePort or as files written by hand, and DiscoverPorts turns them into
 * parallel lists of numbers, descriptions and, on request, devices. The port table takes its
 * entries when Rebuild is called, and PortsChanged compares the ports present now with that table.
 * GetPortTable hands out one table that the tests share, so each test that uses it rebuilds it
 * before reading it. The SerialTestFolders object comes first in each test, ahead of any
 * declaration.
 */
#include "SerialTestFolders.h"

#include "platform/serial/DeclaredPorts.h"
#include "serial/DiscoverPorts.h"
#include "serial/PortTable.h"
#include "serial/PortsChanged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A character device that exists everywhere; discovery only checks that the
// declared device is there.
constexpr const char* kDevice = "/dev/null";

// Number is compared only when IsPort is true; the 0 in the other cases is a filler.
struct NameCase {
    const char* PortName;
    bool IsPort;
    unsigned Number;
};
// GoogleTest finds this overload by argument type and prints the port name when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.PortName << '"'; }

class PortNameTest : public ::testing::TestWithParam<NameCase> {};

// Case does not matter and a leading zero is dropped, so "COM05" gives 5. Refused are a missing
// number, anything but digits after the prefix, zero, and 99999999999, which is more than a 32-bit
// unsigned can hold.
TEST_P(PortNameTest, OnlyComFollowedByDigitsIsAPort) {
    SerialTestFolders folders;
    // Asserted because the cases that expect no port would also pass if nothing had been declared.
    ASSERT_NE(platform::DeclarePort({GetParam().PortName, kDevice, "Some Port"}, 0), "");
    // Old contents show that discovery replaces what the caller passes in: 99 and "stale" must be
    // gone even when no port is found.
    std::vector<unsigned> numbers = {99};
    std::vector<std::string> descriptions = {"stale"};
    // A declaration with an unusable name is skipped, and the call still succeeds with empty
    // lists.
    ASSERT_TRUE(serial::DiscoverPorts(numbers, descriptions));
    if (GetParam().IsPort) {
        EXPECT_EQ(numbers, std::vector<unsigned>{GetParam().Number});
        EXPECT_EQ(descriptions, std::vector<std::string>{"Some Port"});
    } else {
        EXPECT_TRUE(numbers.empty());
        EXPECT_TRUE(descriptions.empty());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, PortNameTest,
                         ::testing::Values(NameCase{"COM1", true, 1}, NameCase{"com2", true, 2},
                                           NameCase{"Com10", true, 10}, NameCase{"COM05", true, 5},
                                           NameCase{"COM", false, 0}, NameCase{"COMA", false, 0},
                                           NameCase{"COM1A", false, 0}, NameCase{"COM 3", false, 0},
                                           NameCase{"LPT1", false, 0},
                                           NameCase{"COM99999999999", false, 0},
                                           NameCase{"COM0", false, 0},
                                           NameCase{"COM0000000000000062", false, 0}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique, so "COM 3" becomes "COM_3".
                             std::string name = info.param.PortName;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
// clang-format on

// Declarations written by hand, so that their order is chosen by file name.
void WriteDeclaration(const SerialTestFolders& folders, const std::string& file,
                      const std::string& name, const std::string& description) {
    // The folder must exist before the stream opens, as ofstream creates a file but not its parent
    // folders.
    std::filesystem::create_directories(folders.Home().File("ports"));
    std::ofstream(folders.Home().File("ports/" + file))
        << "Name=" << name << "\nDevice=" << kDevice << "\nDescription=" << description << "\n";
}

// The enumeration's order is kept (no sorting); it lists no number twice
// (a second declaration of COM4 is left out), so neither does discovery.
TEST(DiscoverPortsTest, KeepsEnumerationOrder) {
    SerialTestFolders folders;
    WriteDeclaration(folders, "a.port", "COM7", "Prolific USB-to-Serial Comm Port");
    WriteDeclaration(folders, "b.port", "COM4", "Prolific USB-to-Serial Comm Port");
    // '.' sorts before '2', so b.port comes ahead of b2.port and its description is the one kept
    // for COM4.
    WriteDeclaration(folders, "b2.port", "COM4", "A second COM4");
    // Longer than the limit: the 300 characters are cut to kMaxDescriptionLength, which shows as
    // 255 in the display name below.
    WriteDeclaration(folders, "c.port", "COM2", std::string(300, 'x'));
    std::vector<unsigned> numbers;
    std::vector<std::string> descriptions;
    std::vector<std::string> devices;
    ASSERT_TRUE(serial::DiscoverPorts(numbers, descriptions, devices));
    EXPECT_EQ(numbers, (std::vector<unsigned>{7, 4, 2}));
    EXPECT_EQ(devices, (std::vector<std::string>{kDevice, kDevice, kDevice}));
    ASSERT_EQ(descriptions.size(), 3u);
    EXPECT_EQ(descriptions[2].size(), serial::kMaxDescriptionLength);

    serial::PortTable& table = serial::GetPortTable();
    table.Rebuild();
    std::vector<std::string> names;
    table.GetDisplayNames(names);
    // The two Prolific adapters get a series name and a running number in discovery order, with a
    // tab before the port; another description is shown as it is, in brackets.
    EXPECT_EQ(names, (std::vector<std::string>{"[USB] ZK-7 Series - #1\t(COM7)",
                                               "[USB] ZK-7 Series - #2\t(COM4)",
                                               "[" + std::string(255, 'x') + "] COM2"}));
    // The adapter counter starts again on every rebuild.
    table.Rebuild();
    names.clear();
    table.GetDisplayNames(names);
    EXPECT_EQ(names.front(), "[USB] ZK-7 Series - #1\t(COM7)");
}

TEST(DiscoverPortsTest, WithoutTheDeviceTreeFindsNothingAndTheTableIsEmpty) {
    SerialTestFolders folders;
    ASSERT_NE(platform::DeclarePort({"COM3", kDevice, "Declared"}, 0), "");
    // COM3 stays declared, so the empty result comes from the missing tree and not from a lack of
    // ports.
    platform::SetDeviceTreeRoot(folders.Home().File("no-such-tree"));
    std::vector<unsigned> numbers = {1};
    std::vector<std::string> descriptions = {"x"};
    EXPECT_FALSE(serial::DiscoverPorts(numbers, descriptions));
    EXPECT_TRUE(numbers.empty());
    EXPECT_TRUE(descriptions.empty());
    serial::PortTable& table = serial::GetPortTable();
    table.Rebuild();
    EXPECT_EQ(table.Count(), 0);
    // Failed discovery counts as no ports, which agrees with the empty table.
    EXPECT_FALSE(serial::PortsChanged());
}

TEST(PortsChangedTest, ComparesOnlyTheNumberOfPorts) {
    SerialTestFolders folders;
    serial::PortTable& table = serial::GetPortTable();
    std::string first = platform::DeclarePort({"COM3", kDevice, "One"}, 0);
    table.Rebuild();
    ASSERT_EQ(table.Count(), 1);
    EXPECT_FALSE(serial::PortsChanged());

    std::string second = platform::DeclarePort({"COM4", kDevice, "Two"}, 0);
    EXPECT_TRUE(serial::PortsChanged());
    table.Rebuild();
    EXPECT_FALSE(serial::PortsChanged());

    // One unplugged and another plugged in between two looks: no change seen.
    platform::WithdrawPort(second);
    // The table was built with COM3 and COM4; now COM3 and COM8 are there, still two.
    platform::DeclarePort({"COM8", kDevice, "Three"}, 0);
    EXPECT_FALSE(serial::PortsChanged());

    // Leaves COM8 alone, one port against the two in the table, so a drop in the number is noticed
    // as well as a rise.
    platform::WithdrawPort(first);
    EXPECT_TRUE(serial::PortsChanged());
}

} // namespace
