#include "settings/PresetStore.h"
#include "settings/BuiltInPresets.h"
#include "settings/SaveFailure.h"

#include "SmallDisk.h"

#include "TestHome.h"
#include "support/ReadFile.h"

#include <gtest/gtest.h>

namespace {

using settings::PresetStore;

PresetStore Store() {
    PresetStore store;
    store.SetFile(settings::kPresetFileName);
    return store;
}

std::vector<std::string> Sections() {
    std::vector<std::string> names;
    Store().ListSections(names);
    return names;
}

std::vector<std::string> BuiltInNames() {
    std::vector<std::string> names;
    for (const settings::BuiltInPreset& preset : settings::kBuiltInPresets)
        names.emplace_back(preset.Name);
    return names;
}

TEST(PresetStore, NoFileListsNothingThenBuiltInsInTableOrder) {
    TestHome home;
    EXPECT_EQ(Sections().size(), 0u);
    ASSERT_TRUE(settings::WriteBuiltInPresets());
    EXPECT_EQ(Sections(), BuiltInNames());
    // The keys of each preset in the listed order, with the table's values.
    const std::string head =
        "[1. Name Plate Cutting - Silver (Default)]\nType=0\nSpeed=4\nMeasure=2\nVise=0\n"
        "Spindle=1\nCoolant=1\n[2. Name Plate Cutting - Gold]\nType=0\n";
    EXPECT_EQ(home.Read("material.ini").substr(0, head.size()), head);
    PresetStore store = Store();
    EXPECT_EQ(store.GetInt("4. Inside Ring Engraving", "Vise"), 3);
    EXPECT_EQ(store.GetInt("3. Metal Engraving", "Speed"), 20);
}

TEST(PresetStore, ListSectionsAppendsAndCountsTheWholeList) {
    TestHome home;
    home.Write("material.ini", "[One]\n[Two]\n");
    std::vector<std::string> names{"already"};
    EXPECT_EQ(Store().ListSections(names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"already", "One", "Two"}));
}

TEST(PresetStore, ValuesReadAsTheListExpects) {
    TestHome home;
    home.Write("material.ini", "[Hand made]\nSpeed=abc\n[Rings]\nType=1x\nSpeed= 7 mm\n"
                               "[Long]\nNote=" +
                                   std::string(300, 'n') + "\n");
    PresetStore store = Store();
    struct Row {
        const char* Section;
        const char* Key;
        int Value;
    };
    const Row rows[] = {
        {"Hand made", "Type", 0}, // no Type: family 0
        {"Hand made", "Speed", 0}, {"Rings", "Type", 1},
        {"rings", "SPEED", 7},     {"Missing", "Type", 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(store.GetInt(row.Section, row.Key), row.Value) << row.Section << "/" << row.Key;
    EXPECT_EQ(store.GetString("Long", "Note"), std::string(259, 'n'));
    EXPECT_EQ(store.GetString("Long", "Absent"), "");
}

TEST(PresetStore, BuiltInsRestoreTheirKeysInPlaceAndKeepTheOperatorsOwn) {
    TestHome home;
    ASSERT_TRUE(settings::WriteBuiltInPresets());
    PresetStore store = Store();
    ASSERT_TRUE(store.SetInt("2. Ring Cutting - Gold", "Speed", 4));
    ASSERT_TRUE(store.SetString("2. Ring Cutting - Gold", "Note", "mine"));
    ASSERT_TRUE(store.SetInt("My Preset", "Type", 1));

    ASSERT_TRUE(settings::WriteBuiltInPresets());
    EXPECT_EQ(store.GetInt("2. Ring Cutting - Gold", "Speed"), 3);
    EXPECT_EQ(store.GetString("2. Ring Cutting - Gold", "Note"), "mine");
    std::vector<std::string> expected = BuiltInNames();
    expected.push_back("My Preset");
    EXPECT_EQ(Sections(), expected);
}

TEST(PresetStore, DeleteSectionRemovesOnlyThatPreset) {
    TestHome home;
    ASSERT_TRUE(settings::WriteBuiltInPresets());
    std::string before = home.Read("material.ini");
    PresetStore store = Store();
    EXPECT_TRUE(store.DeleteSection("Not there"));
    EXPECT_EQ(home.Read("material.ini"), before);

    EXPECT_TRUE(store.DeleteSection("3. Metal Engraving"));
    std::vector<std::string> expected = BuiltInNames();
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(Sections(), expected);
    EXPECT_EQ(store.GetString("3. Metal Engraving", "Speed"), "");
}

TEST(PresetStore, SectionNamesBeyondTheListBufferAreCut) {
    TestHome home;
    // 400 names of 99 characters: 40,000 bytes with terminators, more than the
    // 32,767 the list can hold.
    std::string file;
    for (int i = 0; i < 400; ++i) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%03d", i);
        file += "[" + std::string(prefix) + std::string(96, 'p') + "]\n";
    }
    home.Write("material.ini", file);
    std::vector<std::string> names;
    int count = Store().ListSections(names);
    // 327 whole names fill 32,700 bytes; 65 bytes remain for a cut name and
    // the two zeros that end the list.
    ASSERT_EQ(count, 328);
    EXPECT_EQ(names[326], "326" + std::string(96, 'p'));
    EXPECT_EQ(names[327], "327" + std::string(62, 'p'));
}

TEST(PresetStore, RefusedNameLeavesTheFileAlone) {
    TestHome home;
    ASSERT_TRUE(settings::WriteBuiltInPresets());
    std::string before = home.Read("material.ini");
    PresetStore store = Store();
    EXPECT_FALSE(store.SetInt("Two\nLines", "Type", 0));
    EXPECT_EQ(home.Read("material.ini"), before);
}

// "material.ini" of an older installation: CR LF line ends and a preset named
// in the ANSI code page. Its keys are read and written under its own bytes,
// a new preset is added in the file's line end, and the built-ins are
// written back in it too.
TEST(PresetStore, AnOldAnsiFileKeepsItsNamesAndLineEnds) {
    TestHome home;
    const std::string messing = "Messing \xE4";
    home.Write("material.ini", "[" + messing + "]\r\nType=0\r\nSpeed=7\r\nCoolant=1\r\n");
    PresetStore store = Store();
    EXPECT_EQ(Sections(), std::vector<std::string>{messing});
    EXPECT_EQ(store.GetInt(messing, "Speed"), 7);
    ASSERT_TRUE(store.SetInts(messing, {{"Speed", 8}, {"Vise", 1}}));
    ASSERT_TRUE(store.SetInts("Neu \xC3\xBC", {{"Type", 0}, {"Speed", 3}}));
    EXPECT_EQ(home.Read("material.ini"), "[" + messing +
                                             "]\r\nType=0\r\nSpeed=8\r\nCoolant=1\r\nVise=1\r\n"
                                             "[Neu \xC3\xBC]\r\nType=0\r\nSpeed=3\r\n");
    ASSERT_TRUE(settings::WriteBuiltInPresets());
    EXPECT_EQ(home.Read("material.ini").find("\n\n"), std::string::npos);
    EXPECT_EQ(home.Read("material.ini").find_first_of('\n'),
              home.Read("material.ini").find_first_of('\r') + 1);
    EXPECT_EQ(Sections().size(), 9u);
}

// On a full disk no preset is half written: the six keys of a new preset,
// or the seven built-ins, reach the file together or not at all, and the
// operator's sentence names the file and the reason.
TEST(PresetStore, AFullDiskLeavesNoHalfPreset) {
    TestHome home;
    SmallDisk disk(home.File("disk"), 8192);
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    setenv("VELMORA_HOME", disk.Path().c_str(), 1);
    PresetStore store = Store();
    ASSERT_TRUE(store.SetInts("Mine", {{"Type", 0}, {"Speed", 4}}));
    const std::string before = ReadFile(disk.Path() + "/material.ini");
    disk.Fill();
    EXPECT_FALSE(settings::WriteBuiltInPresets());
    EXPECT_FALSE(store.SetInts(
        "New",
        {{"Type", 0}, {"Speed", 4}, {"Measure", 2}, {"Vise", 0}, {"Spindle", 1}, {"Coolant", 1}}));
    EXPECT_EQ(settings::SaveFailureText("the preset \"New\""),
              "Velmora could not save the preset \"New\" to " + disk.Path() +
                  "/material.ini: No space left on device. Your earlier settings are unchanged.");
    EXPECT_EQ(ReadFile(disk.Path() + "/material.ini"), before);
    EXPECT_EQ(Sections(), std::vector<std::string>{"Mine"});
}

} // namespace

namespace {

// The preset list puts a separator after the last built-in of each family,
// vise and method; a preset of the operator's never ends a group.
TEST(BuiltInPresets, GroupEndsAreTheLastOfEachFamilyViseAndMethod) {
    std::vector<std::string> ends;
    for (const settings::BuiltInPreset& preset : settings::kBuiltInPresets)
        if (settings::IsBuiltInGroupEnd(preset.Name))
            ends.emplace_back(preset.Name);
    EXPECT_EQ(ends, (std::vector<std::string>{"2. Name Plate Cutting - Gold", "3. Metal Engraving",
                                              "2. Ring Cutting - Gold", "3. Ring Engraving",
                                              "4. Inside Ring Engraving"}));
    EXPECT_FALSE(settings::IsBuiltInGroupEnd("My Preset"));
    EXPECT_FALSE(settings::IsBuiltInGroupEnd("3. metal engraving"));
}

} // namespace
