#include "settings/Profile.h"
#include "settings/ProfileKeys.h"

#include "TestHome.h"

#include <gtest/gtest.h>

namespace {

using namespace settings;

TEST(Profile, FileIsNamedAfterTheExecutable) { EXPECT_EQ(ProfileFileName(), "settings_tests.INI"); }

TEST(Profile, EveryKeyHasItsDefaultOnAFreshStart) {
    TestHome home;
    EXPECT_EQ(ReadInt(kMachineType), -1);
    EXPECT_EQ(ReadInt(kShowAllPorts), 0);
    EXPECT_EQ(ReadInt(kExpand), 1);
    EXPECT_EQ(ReadInt(kRingMode), 0);
    EXPECT_EQ(ReadInt(kSlope), 2);
    EXPECT_EQ(ReadInt(kSlope, 1), 1);
    EXPECT_EQ(ReadText(kDwellAfterCoolantOn), "0");
    EXPECT_EQ(ReadDwell(kDwellAfterCoolantOff), 0.0);
    EXPECT_EQ(ReadText(LastMaterialKey(-1)), "");
    EXPECT_EQ(ReadText(kLastPort), "");
}

TEST(Profile, WritesLandInTheirSectionsAsTheProfileFormatsThem) {
    TestHome home;
    ASSERT_TRUE(WriteInt(kMachineType, 3));
    ASSERT_TRUE(WriteInt(kSlope, 0));
    ASSERT_TRUE(WriteEntries(
        {DwellEntry(kDwellAfterCoolantOn, 1.25), DwellEntry(kDwellAfterCoolantOff, 1.23456789)}));
    ASSERT_TRUE(WriteText(LastMaterialKey(1), "3. Ring Engraving"));
    EXPECT_EQ(home.Read("settings_tests.INI"),
              "[Velmora]\nMachineType=3\nSlope=0\nDwellAfterCoolantOn=1.25\n"
              "DwellAfterCoolantOff=1.23457\nLastMaterial1=3. Ring Engraving\n");
    EXPECT_EQ(ReadInt(kSlope), 0); // a stored 0 is not the default
    EXPECT_EQ(ReadDwell(kDwellAfterCoolantOn), 1.25);
    EXPECT_EQ(ReadText(LastMaterialKey(1)), "3. Ring Engraving");
}

TEST(Profile, ReadsTakeTheLeadingNumber) {
    TestHome home;
    home.Write("settings_tests.INI", "[Velmora]\nMachineType=7\nExpand=\nSlope=x1\n"
                                     "DwellAfterCoolantOn=2.5s\n[Hollivar]\nLastPort=COM3\n");
    EXPECT_EQ(ReadInt(kMachineType), 7); // not a model; the window decides what to do
    EXPECT_EQ(ReadInt(kExpand), 0);      // present but empty: 0, not the default
    EXPECT_EQ(ReadInt(kSlope), 0);
    EXPECT_EQ(ReadDwell(kDwellAfterCoolantOn), 2.5);
    EXPECT_EQ(ReadText(kLastPort), "COM3");
    EXPECT_EQ(GetProfileString("Velmora", "Absent", "fallback"), "fallback");
}

// "velmora.INI" of an older installation with CR-only line ends: the stored
// model is found (no model prompt), and the settings written on closing go
// into it in the same line end, in one write.
TEST(Profile, ACrOnlyFileKeepsItsModelAndItsLineEnds) {
    TestHome home;
    home.Write("settings_tests.INI", "[Velmora]\rMachineType=2\rSlope=1\r");
    EXPECT_EQ(ReadInt(kMachineType), 2);
    EXPECT_EQ(ReadInt(kSlope), 1);
    ASSERT_TRUE(WriteEntries({IntEntry(kShowAllPorts, 1), TextEntry(LastMaterialKey(0), "Gold")}));
    EXPECT_EQ(home.Read("settings_tests.INI"),
              "[Velmora]\rMachineType=2\rSlope=1\rShowAllPorts=1\rLastMaterial0=Gold\r");
}

} // namespace
