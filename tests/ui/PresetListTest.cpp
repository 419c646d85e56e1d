/*
 * Drives the preset list of the main window through its controls and compares the list, the panel
 * and material.ini. A test prepares the file, the remembered name and the job first, because
 * opening the window fills the list, picks a row and applies its values. From then on it acts as
 * an operator would: it selects a row and sends the selection notification, or presses a button
 * with the answer to the dialog or box already in place. Results are read back from the window
 * and, through a separate store, from the file. Where no BoxRecorder is in place, an unexpected
 * box fails the test.
 */
#include "PanelFixture.h"
#include "SmallDisk.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/Notifications.h"
#include "settings/BuiltInPresets.h"
#include "settings/PresetStore.h"
#include "settings/ProfileKeys.h"
#include "support/CaseName.h"
#include "ui/dialogs/InputDialog.h"

#include <QListWidget>
#include <QScrollBar>

#include <filesystem>

namespace {

namespace id = ui::id;

// The full list as shown while no job has chosen a family. Of its 12 rows, 7 are presets and 5 are
// separators, which exist in the list but not as sections of the file. Rows 0 to 4 belong to
// family 0 and rows 5 to 11 to family 1. The tests address rows by number, so a change of order
// here also changes what setCurrentRow(1), (2), (3) and (5) select.
const std::vector<std::string> kAllBuiltIns = {
    "1. Name Plate Cutting - Silver (Default)",
    "2. Name Plate Cutting - Gold",
    "-----------------------",
    "3. Metal Engraving",
    "-----------------------",
    "1. Ring Cutting - Silver (Default)",
    "2. Ring Cutting - Gold",
    "-----------------------",
    "3. Ring Engraving",
    "-----------------------",
    "4. Inside Ring Engraving",
    "-----------------------",
};

// Builds a store of the test's own on the preset file, so what it reads has gone through the file
// and not through the window's memory.
settings::PresetStore Store() {
    settings::PresetStore store;
    store.SetFile(settings::kPresetFileName);
    return store;
}

// Job lines that select the family: the first gives family 0, the second family 1, and the list
// then holds the presets of that Type. A test that parses neither sees both families, and a preset
// added there gets Type -1.
constexpr char kFlatFields[] = "20x10 FT1 50 0 0";
constexpr char kRingFields[] = "ring TR 57 1 18.2";

using PresetListTest = PanelTest;

TEST_F(PresetListTest, NewFileListsEveryBuiltInWithSeparatorsAndAppliesTheFirst) {
    ui::MainWindow& window = Open();
    EXPECT_EQ(PresetTexts(), kAllBuiltIns);
    // The item data tells the two kinds of row apart: -1 marks a separator, 0 a preset. The
    // expected text decides which is due, as separators are the entries that begin with a dash.
    for (int i = 0; i < Presets().count(); ++i)
        EXPECT_EQ(Presets().item(i)->data(Qt::UserRole).toInt(), kAllBuiltIns[i][0] == '-' ? -1 : 0)
            << i;
    EXPECT_EQ(Presets().currentRow(), 0);
    EXPECT_EQ(window.ViseIndex, 0);
    EXPECT_EQ(window.FeedRateText, "4mm/s");
    EXPECT_EQ(window.MethodIndex, 1);
    EXPECT_EQ(window.CoolantOn, 1);
    EXPECT_TRUE(window.Control(id::kCoolantCheck)->isEnabled());
    // The global box handler fails the test on any box: nothing was sent.
}

TEST_F(PresetListTest, ASeparatorLeavesThePanelUnchanged) {
    ui::MainWindow& window = Open();
    // 9 differs from the 4mm/s that opening applied, so a separator that applied or reset anything
    // would show in the feed rate.
    window.SetItemText(id::kFeedRate, "9mm/s");
    Presets().setCurrentRow(2);
    window.SendCommand(id::kPresetList, platform::ui::LBN_SELCHANGE);
    // Takes the controls' present contents into the window's fields, so the checks below see what
    // is on screen and not an earlier reading.
    window.ReadControls();
    EXPECT_EQ(window.FeedRateText, "9mm/s");
    EXPECT_EQ(window.ViseIndex, 0);
}

// One job line with the rows it must list, the row that must be selected and the feed rate that
// row must have applied.
struct FamilyCase {
    const char* Name;
    const char* Fields;
    std::vector<std::string> Items;
    const char* Selected;
    const char* Feed;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.Name; }

class PresetFamilies : public PanelTest, public testing::WithParamInterface<FamilyCase> {};

TEST_P(PresetFamilies, NcDataChoosesTheFamilyAndItsRememberedPreset) {
    const FamilyCase& c = GetParam();
    // Both families get a remembered name, so a mix-up of the two keys would select a wrong row.
    // The name is matched as a prefix without regard to case: "3. metal" finds "3. Metal
    // Engraving".
    EXPECT_TRUE(settings::WriteText(settings::LastMaterialKey(0), "3. metal"));
    EXPECT_TRUE(settings::WriteText(settings::LastMaterialKey(1), "4. Inside Ring Engraving"));
    // Job and spool must be in place before Open, which chooses the family while it fills the
    // list.
    job::ParseJobFields(c.Fields);
    WriteSpool("G01 X10 Y5\r\n");
    ui::MainWindow& window = Open();
    EXPECT_EQ(PresetTexts(), c.Items);
    EXPECT_EQ(SelectedPreset(), c.Selected);
    EXPECT_EQ(window.FeedRateText, c.Feed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Families, PresetFamilies,
    testing::Values(
        FamilyCase{"Flat",
                   kFlatFields,
                   {"1. Name Plate Cutting - Silver (Default)", "2. Name Plate Cutting - Gold",
                    "-----------------------", "3. Metal Engraving", "-----------------------"},
                   "3. Metal Engraving",
                   "20mm/s"},
        FamilyCase{"Rotary",
                   kRingFields,
                   {"1. Ring Cutting - Silver (Default)", "2. Ring Cutting - Gold",
                    "-----------------------", "3. Ring Engraving", "-----------------------",
                    "4. Inside Ring Engraving", "-----------------------"},
                   "4. Inside Ring Engraving",
                   "12mm/s"}),
    CaseName());
// clang-format on

struct RememberCase {
    const char* Name;
    // The stored text, which may be a mere beginning of a preset's name, and below it the full
    // text of the row it must select.
    const char* Remembered;
    const char* Selected;
};
void PrintTo(const RememberCase& c, std::ostream* os) { *os << c.Name; }

class RememberedPrefix : public PanelTest, public testing::WithParamInterface<RememberCase> {};

// The remembered text is compared as a prefix from row 1 onwards, and row 0 comes last. With "1.
// ring", both row 0 and "1. Ring Mine" at row 7 begin that way, and row 7 is met first. "1. Ring
// Cutting" fits row 0 alone, which the search reaches at its end. Separators take part too, so
// "---" stops at row 2. Empty text and text without a match both end at row 0.
TEST_P(RememberedPrefix, SearchStartsAtTheSecondItemAndTriesTheFirstLast) {
    // Family 1 with one preset of the operator's at the end.
    EXPECT_TRUE(settings::WriteBuiltInPresets());
    // Added after the built-ins so that it lands behind them, where the order of the search makes
    // a difference.
    EXPECT_TRUE(Store().SetInt("1. Ring Mine", "Type", 1));
    EXPECT_TRUE(Store().SetInt("1. Ring Mine", "Speed", 7));
    EXPECT_TRUE(settings::WriteText(settings::LastMaterialKey(1), GetParam().Remembered));
    job::ParseJobFields(kRingFields);
    WriteSpool("G01 X10 Y5\r\n");
    Open();
    EXPECT_EQ(SelectedPreset(), GetParam().Selected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, RememberedPrefix,
    testing::Values(
        RememberCase{"BeginsTwoSelectsTheLater", "1. ring", "1. Ring Mine"},
        RememberCase{"OnlyTheFirstBegins", "1. Ring Cutting", "1. Ring Cutting - Silver (Default)"},
        RememberCase{"NoMatchSelectsTheFirst", "zzz", "1. Ring Cutting - Silver (Default)"},
        RememberCase{"EmptySelectsTheFirst", "", "1. Ring Cutting - Silver (Default)"},
        RememberCase{"ASeparatorText", "---", "-----------------------"}),
    CaseName());
// clang-format on

TEST_F(PresetListTest, AFamilyWithoutPresetsGetsTheBuiltInsBack) {
    // An edited file: one flat preset of the operator's, every ring preset deleted.
    EXPECT_TRUE(Store().SetInt("Brass", "Type", 0));
    EXPECT_TRUE(Store().SetInt("Brass", "Speed", 3));
    // Asks for family 1, while the only section in the file has Type 0: the file is not empty, but
    // the list would be.
    job::ParseJobFields(kRingFields);
    WriteSpool("G01 X10 Y5\r\n");
    Open();
    EXPECT_EQ(PresetTexts().size(), 7u);
    EXPECT_EQ(PresetTexts().front(), "1. Ring Cutting - Silver (Default)");
    std::vector<std::string> sections;
    // Brass plus all 7 built-ins: the flat ones return along with the rings, although the list
    // shows the 7 ring rows alone (4 presets and 3 separators).
    EXPECT_EQ(Store().ListSections(sections), 8);
    EXPECT_EQ(sections.front(), "Brass") << "the operator's preset keeps its place";
}

// Built-ins that cannot be written are said once and listed from memory,
// with their own values: the list is never left empty without a word.
TEST_F(PresetListTest, AnUnwritableFileIsSaidAndTheBuiltInsAreListedFromMemory) {
    // A folder that bears the file's name makes the write fail even for root, whom permission bits
    // would not stop.
    std::filesystem::create_directories(home_.File("material.ini"));
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    EXPECT_EQ(PresetTexts(), kAllBuiltIns);
    EXPECT_EQ(window.FeedRateText, "4mm/s") << "the first built-in, from memory";
    // Counts the boxes that begin with this text. The reason after the colon is left open, as it
    // comes from the failed system call.
    int said = 0;
    for (const auto& request : boxes.Requests())
        said += request.Text.rfind("Velmora could not save the built-in presets to " +
                                       home_.File("material.ini") + ": ",
                                   0) == 0;
    EXPECT_EQ(said, 1);
}

TEST_F(PresetListTest, AFirstStartOnAFullDiskSaysSoAndListsTheBuiltIns) {
    SmallDisk disk(home_.File("disk"));
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    // The disk has to be full before the window opens, since the first start writes the built-ins
    // at once.
    disk.Fill();
    ScopedEnv settingsFolder("VELMORA_HOME", disk.Path());
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    EXPECT_EQ(PresetTexts(), kAllBuiltIns);
    EXPECT_EQ(CountBoxes(boxes, "Velmora could not save the built-in presets to " + disk.Path() +
                                    "/material.ini: No space left on device. Your earlier "
                                    "settings are unchanged."),
              1);
    // A ring preset applies its own values, as written it would.
    Presets().setCurrentRow(5);
    // Row 5 has a feed rate of 5mm/s where the first preset has 4mm/s, so the feed rate proves
    // that the values come from the chosen row. Method and coolant are the same in both.
    window.SendCommand(id::kPresetList, platform::ui::LBN_SELCHANGE);
    EXPECT_EQ(SelectedPreset(), "1. Ring Cutting - Silver (Default)");
    EXPECT_EQ(window.FeedRateText, "5mm/s");
    EXPECT_EQ(window.MethodIndex, 1);
    EXPECT_EQ(window.CoolantOn, 1);
}

TEST_F(PresetListTest, AddingBeforeAnyNcDataGivesTypeMinusOneAndTheCurrentSettings) {
    ui::MainWindow& window = Open();
    window.SetItemText(id::kFeedRate, "9mm/s");
    std::string caption, prompt;
    // Must be in place before the button is pressed, because the dialog opens and is answered
    // within that press. Caption and prompt are copied out here and checked later, when the dialog
    // is gone.
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        caption = dialog.Caption();
        prompt = dialog.ItemText(ui::InputDialog::kPromptId);
        dialog.SetItemText(ui::InputDialog::kEditId, "My Brass");
        dialog.PressButton(1);
        return 1;
    });
    window.PressButton(id::kAddPreset);
    EXPECT_EQ(caption, "Add new preset");
    EXPECT_EQ(prompt, "Input new preset name.");
    settings::PresetStore store = Store();
    // Type is -1 because no job has chosen a family. Speed is the number out of "9mm/s", and the
    // other values are those the first built-in put on the panel. Reading them as text shows that
    // a 0 was really written, since a missing key would also read as the number 0.
    EXPECT_EQ(store.GetString("My Brass", "Type"), "-1");
    EXPECT_EQ(store.GetString("My Brass", "Speed"), "9");
    EXPECT_EQ(store.GetString("My Brass", "Vise"), "0");
    EXPECT_EQ(store.GetString("My Brass", "Spindle"), "1");
    EXPECT_EQ(store.GetString("My Brass", "Coolant"), "1");
    EXPECT_EQ(PresetTexts().back(), "My Brass");
    EXPECT_EQ(Presets().currentRow(), Presets().count() - 1) << "the new preset is selected";
}

TEST_F(PresetListTest, AddingKeepsTheSettingsOnScreen) {
    ui::MainWindow& window = Open();
    // Settings that the first preset does not have.
    window.SetItemText(id::kFeedRate, "13mm/s");
    window.CheckButton(id::kCoolantCheck, 0);
    window.PressButton(id::kMeasureSlopeRadio);
    // The controls were changed directly, so the fields are refreshed before the settings are
    // noted for comparison, and again after the preset is added.
    window.ReadControls();
    const job::JobSettings before = window.FieldSettings();
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        dialog.SetItemText(ui::InputDialog::kEditId, "Thin Brass");
        dialog.PressButton(1);
        return 1;
    });
    window.PressButton(id::kAddPreset);
    window.ReadControls();
    const job::JobSettings after = window.FieldSettings();
    // Adding selects a new row. If that brought back the first preset's values, the feed rate
    // would be 4mm/s and the coolant on again.
    EXPECT_EQ(after.FeedRateText, "13mm/s");
    EXPECT_EQ(after.CoolantOn, before.CoolantOn);
    EXPECT_EQ(after.MeasureIndex, before.MeasureIndex);
    EXPECT_EQ(after.MethodIndex, before.MethodIndex);
    EXPECT_EQ(after.ViseIndex, before.ViseIndex);
    EXPECT_EQ(window.SelectedPresetName(), "Thin Brass");
    EXPECT_EQ(Presets().currentItem()->toolTip(), QStringLiteral("Thin Brass"));
}

TEST_F(PresetListTest, AddingUnderAnExistingNameOverwritesItsValues) {
    ui::MainWindow& window = Open();
    window.SetItemText(id::kFeedRate, "31mm/s");
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        dialog.SetItemText(ui::InputDialog::kEditId, "3. Metal Engraving");
        dialog.PressButton(1);
        return 1;
    });
    window.PressButton(id::kAddPreset);
    // The section is reused, and its Type is replaced as well: the built-in had 0, and without a
    // job it becomes -1. The row count stays at 12.
    EXPECT_EQ(Store().GetInt("3. Metal Engraving", "Speed"), 31);
    EXPECT_EQ(Store().GetInt("3. Metal Engraving", "Type"), -1);
    EXPECT_EQ(PresetTexts().size(), kAllBuiltIns.size()) << "no second section";
}

struct RefusedName {
    const char* Name;
    const char* Text;
};
void PrintTo(const RefusedName& c, std::ostream* os) { *os << c.Name; }

class RefusedNames : public PanelTest, public testing::WithParamInterface<RefusedName> {};

// The window must refuse exactly these names with a single box, and the last check ties that to
// IsStorableSectionName, so the dialog and the file layer agree on them. A closing bracket, for
// example, would end the section header in the middle of the name.
TEST_P(RefusedNames, ANameTheFileCannotHoldIsRefusedAndNothingIsWritten) {
    ui::MainWindow& window = Open();
    // Read after Open, which has written the built-ins by now; any later difference would come
    // from the refused name.
    const std::string before = home_.Read("material.ini");
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        dialog.SetItemText(ui::InputDialog::kEditId, GetParam().Text);
        dialog.PressButton(1);
        return 1;
    });
    BoxRecorder boxes;
    window.PressButton(id::kAddPreset);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_NE(boxes.Requests()[0].Text.find("cannot be stored"), std::string::npos);
    EXPECT_EQ(home_.Read("material.ini"), before);
    EXPECT_FALSE(platform::IsStorableSectionName(GetParam().Text));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, RefusedNames,
                         testing::Values(RefusedName{"Empty", ""},
                                         RefusedName{"LeadingBlank", " Leading blank"},
                                         RefusedName{"TrailingBlank", "Trailing blank "},
                                         RefusedName{"Tab", "Tab\t"},
                                         RefusedName{"SquareBracket", "Square]bracket"}),
                         CaseName());
// clang-format on

struct AnswerCase {
    // The answer given to the question, and whether the file must differ afterwards. Both tests of
    // the fixture run with Yes and with No.
    const char* Name;
    int Answer;
    bool Changed;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.Name; }

class DeleteAndSave : public PanelTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(DeleteAndSave, DeleteAsksAndRefills) {
    Open();
    Presets().setCurrentRow(3); // "3. Metal Engraving"
    BoxRecorder boxes(GetParam().Answer);
    // Delete works on the current row, so no selection notification is needed before it.
    window_->PressButton(id::kDeletePreset);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, "Do you want to delete 3. Metal Engraving ?");
    EXPECT_EQ(boxes.Requests()[0].Caption, "Delete");
    EXPECT_EQ(boxes.Requests()[0].Buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(boxes.Requests()[0].Icon, platform::BoxIcon::None);
    std::vector<std::string> sections;
    Store().ListSections(sections);
    // Yes removes one section, 7 to 6, but two rows, 12 to 10, because the refilled list also
    // drops the separator that went with the preset.
    EXPECT_EQ(sections.size(), GetParam().Changed ? 6u : 7u);
    EXPECT_EQ(PresetTexts().size(), GetParam().Changed ? 10u : 12u);
}

TEST_P(DeleteAndSave, SaveAsksAndWritesAllButTheType) {
    ui::MainWindow& window = Open();
    Presets().setCurrentRow(1); // "2. Name Plate Cutting - Gold"
    window.SetItemText(id::kFeedRate, "13mm/s");
    BoxRecorder boxes(GetParam().Answer);
    window.PressButton(id::kSavePreset);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text,
              "Do you want to save changes to 2. Name Plate Cutting - Gold ?");
    EXPECT_EQ(boxes.Requests()[0].Caption, "Save changes");
    // Save takes the feed rate on screen, 13, in place of the built-in's 2. Type stays "0" even
    // though no job is loaded, whereas adding under the same name would make it -1 and so change
    // the family of the preset.
    EXPECT_EQ(Store().GetInt("2. Name Plate Cutting - Gold", "Speed"), GetParam().Changed ? 13 : 2);
    EXPECT_EQ(Store().GetString("2. Name Plate Cutting - Gold", "Type"), "0");
    EXPECT_EQ(Presets().currentRow(), 1) << "no refill";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, DeleteAndSave,
                         testing::Values(AnswerCase{"Yes", platform::kIdYes, true},
                                         AnswerCase{"No", platform::kIdNo, false}),
                         CaseName());
// clang-format on

TEST_F(PresetListTest, DeleteAndSaveDoNothingOnASeparator) {
    ui::MainWindow& window = Open();
    // Row 2 is the first separator, which has no section to delete or save.
    Presets().setCurrentRow(2);
    window.PressButton(id::kDeletePreset); // would raise a box otherwise
    window.PressButton(id::kSavePreset);
    EXPECT_EQ(PresetTexts(), kAllBuiltIns);
}

// Which vise a preset tells the machine: ViseCommandTest, at the virtual engraver.

} // namespace

namespace {

// A preset that gives no feed at all (Speed=0): applying it says so, and the
// edit shows what the preset holds, to be mended before Transmit.
TEST_F(PresetListTest, APresetWithoutAFeedRateSaysSoWhenApplied) {
    // With the built-ins in front, Open applies a preset that has a feed rate. The faulty one is
    // last and comes into play only when the test selects it, with the recorder in place.
    EXPECT_TRUE(settings::WriteBuiltInPresets());
    settings::PresetStore store = Store();
    // Every key is 0 except Type, which is -1 so that the preset is listed without a job.
    for (const char* key : {"Type", "Speed", "Measure", "Vise", "Spindle", "Coolant"})
        EXPECT_TRUE(store.SetInt("Zero feed", key, std::string(key) == "Type" ? -1 : 0));
    ui::MainWindow& window = Open(); // the first built-in is applied: 4mm/s
    BoxRecorder boxes;
    const int row = static_cast<int>(PresetTexts().size()) - 1;
    ASSERT_EQ(PresetTexts()[row], "Zero feed");
    Presets().setCurrentRow(row);
    window.SendCommand(id::kPresetList, platform::ui::LBN_SELCHANGE);
    // The row change and the notification together give one box, so the preset is applied once. 0
    // lies below the range of 1 to 32, yet the edit keeps showing it.
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, "Enter a feed rate from 1 to 32 mm/s.");
    EXPECT_EQ(window.ItemText(id::kFeedRate), "0mm/s");
    // A preset with a feed rate says nothing.
    Presets().setCurrentRow(0);
    window.SendCommand(id::kPresetList, platform::ui::LBN_SELCHANGE);
    // Still the one box from before: the count would be 2 if the valid preset had raised another.
    EXPECT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(window.ItemText(id::kFeedRate), "4mm/s");
}

} // namespace

namespace {

TEST_F(PresetListTest, ALongNameIsWholeInItsTooltipAndWithinTheHorizontalScroll) {
    ui::MainWindow& window = Open();
    // The sizes and the scroll bar checked below depend on a layout, which the window gets when it
    // is shown.
    window.show();
    QListWidget& list = Presets();
    QListWidgetItem* first = list.item(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->toolTip(), first->text());
    const int needed = list.fontMetrics().horizontalAdvance(first->text());
    // A precondition: if the name fitted the list, the checks on scrolling would prove nothing.
    ASSERT_GT(needed, list.viewport()->width()) << "the name is cut in the narrow list";
    QScrollBar* scroll = list.horizontalScrollBar();
    EXPECT_TRUE(scroll->isVisibleTo(&window));
    // The scroll's maximum plus the visible width is the rightmost pixel that can be reached. A
    // name 300 pixels wide in a view of 200 needs a maximum of at least 100.
    EXPECT_GE(scroll->maximum() + list.viewport()->width(), needed)
        << "the scroll reaches the name's end";
    // A separator has no tooltip.
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->text().startsWith(QStringLiteral("---"))) {
            EXPECT_TRUE(list.item(row)->toolTip().isEmpty());
        }
}

} // namespace
