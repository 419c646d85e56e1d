/*
 * Pins the label built from a port number and its description. An ordinary port shows the
 * description in brackets, while a recognised Prolific adapter gets a running number from a
 * counter that the caller owns and passes from call to call.
 */
#include "serial/DisplayName.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayNameTest, StandardPortShowsItsDescriptionAsTag) {
    int counter = 0;
    EXPECT_EQ(serial::MakeDisplayName(1, "Communications Port", counter),
              "[Communications Port] COM1");
    EXPECT_EQ(serial::MakeDisplayName(4, "USB Serial Port", counter), "[USB Serial Port] COM4");
    EXPECT_EQ(serial::MakeDisplayName(2, "", counter), "[] COM2");
    // Ordinary ports leave the counter as it was.
    EXPECT_EQ(counter, 0);
}

TEST(DisplayNameTest, ProlificAdaptersAreNumberedInOrderOfDiscovery) {
    int counter = 0;
    EXPECT_EQ(serial::MakeDisplayName(7, "Prolific USB-to-Serial Comm Port", counter),
              "[USB] ZK-7 Series - #1\t(COM7)");
    // The number follows the order of calls, not the COM number: COM7 is #1, COM4 is #2.
    EXPECT_EQ(serial::MakeDisplayName(4, "prolific usb-to-serial bridge", counter),
              "[USB] ZK-7 Series - #2\t(COM4)");
    EXPECT_EQ(counter, 2);
    // The description is compared upper-cased but shown as read.
    EXPECT_EQ(serial::MakeDisplayName(3, "Prolific USB Serial", counter),
              "[Prolific USB Serial] COM3");
}

} // namespace
