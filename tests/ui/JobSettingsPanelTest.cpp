/*
 * Drives the job settings of an opened main window and checks that the controls which depend on
 * each other stay in step: feed text, slider and material list, then method, coolant, measure and
 * vise. Input arrives as Qt events or as the notification codes that SendCommand passes on. Stored
 * settings are written before Open, and ReadControls comes before any look at the method, coolant,
 * measure or vise members. Many expectations rest on the first preset, which has a feed of 4mm/s,
 * cutting and coolant on.
 */
#include "PanelFixture.h"
#include "platform/ui/Notifications.h"
#include "settings/ProfileKeys.h"
#include "support/CaseName.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <ostream>

namespace {

namespace id = ui::id;

using JobSettingsPanelTest = PanelTest;

// The two helpers dereference the control they look up, so they need a window that already has its
// controls, as Open returns it.
QSlider& Slider(ui::MainWindow& window) { return *window.ControlAs<QSlider>(id::kFeedSlider); }
QComboBox& Materials(ui::MainWindow& window) {
    return *window.ControlAs<QComboBox>(id::kMaterialList);
}

struct FeedCase {
    const char* Name;
    const char* Typed;
    // Expected position, which stays within 1 to 32: "99" stops at 32, and "abc", having no
    // number, gives 1.
    int Slider;
    // Expected row of the material whose feed equals the number typed, such as row 1 for 16 and
    // row 2 for 8.
    int Material; // -1 none
    // Expected text after leaving the edit: the number as typed, then the unit. "1.5 mm" becomes
    // "1.5mm/s" although the slider can only show 1.
    const char* Completed;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.Name; }

// PanelTest is a test fixture already, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class FeedText : public PanelTest, public testing::WithParamInterface<FeedCase> {};

TEST_P(FeedText, TheEditLeadsSliderAndMaterialAndIsCompletedOnLeaving) {
    const FeedCase& c = GetParam();
    ui::MainWindow& window = Open();
    auto* edit = window.ControlAs<QLineEdit>(id::kFeedRate);
    // Removes the preset's feed first, or the typed characters would be added to "4mm/s".
    edit->clear();
    for (const char* key = c.Typed; *key; ++key) // one change per keystroke
        edit->insert(QString(QChar(*key)));
    EXPECT_EQ(Slider(window).value(), c.Slider);
    EXPECT_EQ(Materials(window).currentIndex(), c.Material);
    // Stands for leaving the edit, which is when the unit is added. Slider and material are
    // checked before it, so they must have followed the bare typing.
    window.SendCommand(id::kFeedRate, platform::ui::EN_KILLFOCUS);
    EXPECT_EQ(window.ItemText(id::kFeedRate), c.Completed);
    EXPECT_EQ(window.FeedRateText, c.Completed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Typed, FeedText,
    testing::Values(FeedCase{"TwelveOfNoMaterial", "12", 12, -1, "12mm/s"},
                    FeedCase{"SixteenOfTheSecondMaterial", "16", 16, 1, "16mm/s"},
                    FeedCase{"FiveOfNoMaterial", "5", 5, -1, "5mm/s"},
                    FeedCase{"EightOfTheThirdMaterial", "8", 8, 2, "8mm/s"},
                    FeedCase{"LettersLeaveOnlyTheUnit", "abc", 1, -1, "mm/s"},
                    FeedCase{"DecimalKeepsItsDigits", "1.5 mm", 1, -1, "1.5mm/s"},
                    FeedCase{"AboveTheSliderStopsItAtItsEnd", "99", 32, -1, "99mm/s"}),
    CaseName());
// clang-format on

TEST_F(JobSettingsPanelTest, TypingFollowsEachKeystroke) {
    ui::MainWindow& window = Open();
    auto* edit = window.ControlAs<QLineEdit>(id::kFeedRate);
    edit->clear();
    // The text grows from "1" to "12", so the slider has to pass through 1 before it reaches 12.
    edit->insert("1");
    EXPECT_EQ(Slider(window).value(), 1);
    edit->insert("2");
    EXPECT_EQ(Slider(window).value(), 12);
}

TEST_F(JobSettingsPanelTest, MovingTheSliderWritesTheTextAndClearsTheMaterial) {
    ui::MainWindow& window = Open();
    // Selects a row first, so that the -1 expected at the end shows a real change.
    Materials(window).setCurrentIndex(2);
    // Setting the value from code only places the slider. The step action that follows counts as
    // the operator's move, takes it from 6 to 7 and writes "7mm/s".
    Slider(window).setValue(6);
    Slider(window).triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(window.ItemText(id::kFeedRate), "7mm/s");
    EXPECT_EQ(window.FeedRateText, "7mm/s");
    EXPECT_EQ(Materials(window).currentIndex(), -1);
}

// Each text differs from what the slider can show, so a rewrite is visible even though the
// position stays: with "1.5mm/s" the slider is at 1, and Left turns the text into "1mm/s".
struct LimitKeyCase {
    const char* Name;
    const char* Text; // in the edit before the key
    Qt::Key Key;
    const char* Rewritten;
};
void PrintTo(const LimitKeyCase& c, std::ostream* os) { *os << c.Name; }

class SliderKeyAtItsLimit : public PanelTest, public testing::WithParamInterface<LimitKeyCase> {};

// The slider cannot move, but the operator touched it: the text becomes its
// position, as a trackbar reports every key.
TEST_P(SliderKeyAtItsLimit, RewritesTheTextWithTheSlidersPosition) {
    const LimitKeyCase& c = GetParam();
    ui::MainWindow& window = Open();
    // Changing the text also places the slider, which brings it to its limit before the key
    // arrives.
    window.SetItemText(id::kFeedRate, c.Text);
    QTest::keyClick(&Slider(window), c.Key);
    EXPECT_EQ(window.ItemText(id::kFeedRate), c.Rewritten);
    EXPECT_EQ(Materials(window).currentIndex(), -1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, SliderKeyAtItsLimit,
    testing::Values(LimitKeyCase{"LeftAtOne", "1.5mm/s", Qt::Key_Left, "1mm/s"},
                    LimitKeyCase{"HomeWithoutANumber", "abc", Qt::Key_Home, "1mm/s"},
                    LimitKeyCase{"RightAtThirtyTwo", "32.5mm/s", Qt::Key_Right, "32mm/s"},
                    LimitKeyCase{"EndAboveTheRange", "99mm/s", Qt::Key_End, "32mm/s"}),
    CaseName());
// clang-format on

// A key that could not move the slider once left a mark that took the next
// position the edit set for the operator's move: "20" became "2mm/s0".
TEST_F(JobSettingsPanelTest, TypingAfterAKeyAtTheSlidersLimitKeepsWhatIsTyped) {
    ui::MainWindow& window = Open();
    window.SetItemText(id::kFeedRate, "1mm/s");
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Home, Qt::Key_PageUp}) {
        SCOPED_TRACE(key);
        // Puts text and slider back to 1 in each round, since the round before left them at 20.
        window.SetItemText(id::kFeedRate, "1mm/s");
        QTest::keyClick(&Slider(window), key);
        auto* edit = window.ControlAs<QLineEdit>(id::kFeedRate);
        edit->clear();
        // Typed one character at a time because the position in between matters: "2" moves the
        // slider to 2 before "0" makes it 20, and neither move may write to the edit.
        for (char typed : std::string("20"))
            edit->insert(QString(QChar(typed)));
        EXPECT_EQ(window.ItemText(id::kFeedRate), "20");
        EXPECT_EQ(Slider(window).value(), 20);
        window.SendCommand(id::kFeedRate, platform::ui::EN_KILLFOCUS);
        EXPECT_EQ(window.FeedRateText, "20mm/s");
    }
}

TEST_F(JobSettingsPanelTest, ThePositionsTheProgramSetsAreNotTakenForTheOperatorsMoves) {
    ui::MainWindow& window = Open();
    // The slider now stands at 9 while the text still says 4. The Right key then counts from the
    // slider, not from the text, and gives 10.
    Slider(window).setValue(9);
    EXPECT_EQ(window.ItemText(id::kFeedRate), "4mm/s") << "the first preset's feed stays";
    QTest::keyClick(&Slider(window), Qt::Key_Right);
    EXPECT_EQ(window.ItemText(id::kFeedRate), "10mm/s");
}

TEST_F(JobSettingsPanelTest, ChoosingAMaterialSetsSliderAndText) {
    ui::MainWindow& window = Open();
    Materials(window).setCurrentIndex(4);
    // Reports the choice as the operator's. Row 4 has a feed of 24, and the row must stay selected
    // although slider and text change with it.
    window.SendCommand(id::kMaterialList, platform::ui::CBN_SELENDOK);
    EXPECT_EQ(window.FeedRateText, "24mm/s");
    EXPECT_EQ(Slider(window).value(), 24);
    EXPECT_EQ(Materials(window).currentIndex(), 4);
}

TEST_F(JobSettingsPanelTest, MethodEngravingClearsCoolantAndCuttingRestoresThePresets) {
    ui::MainWindow& window = Open(); // first preset: cutting with coolant
    window.ControlAs<QAbstractButton>(id::kMethodEngravingRadio)->click();
    // Copies the state of the controls into the window's members; without it MethodIndex and
    // CoolantOn would not be sure to show the click.
    window.ReadControls();
    EXPECT_EQ(window.MethodIndex, 0);
    EXPECT_EQ(window.CoolantOn, 0);
    EXPECT_FALSE(window.Control(id::kCoolantCheck)->isEnabled());
    // A click on the picture has to act like its radio button. Going back to cutting (1) both
    // enables the coolant box and checks it again, as the preset has it.
    window.SendCommand(id::kMethodCuttingPicture, platform::ui::STN_CLICKED);
    window.ReadControls();
    EXPECT_EQ(window.MethodIndex, 1);
    EXPECT_EQ(window.CoolantOn, 1);
    EXPECT_TRUE(window.Control(id::kCoolantCheck)->isEnabled());
    window.SendCommand(id::kEngravingPicture, platform::ui::STN_CLICKED);
    window.ReadControls();
    EXPECT_EQ(window.MethodIndex, 0);
    EXPECT_EQ(window.CoolantOn, 0);
}

struct MeasureCase {
    const char* Name;
    int Picture;
    // Expected MeasureIndex after the click on Picture; Radio is the button that must then have
    // the focus.
    int Index;
    int Radio;
};

void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.Name; }

class MeasurePictures : public PanelTest, public testing::WithParamInterface<MeasureCase> {};

TEST_P(MeasurePictures, ChecksTheOptionAndFocusesItsRadioButton) {
    ui::MainWindow& window = Open();
    window.show();
    // QApplication::focusWidget gives a widget only while a window of the program is active, so
    // the test stops here if activation fails.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.SendCommand(GetParam().Picture, platform::ui::STN_CLICKED);
    window.ReadControls();
    EXPECT_EQ(window.MeasureIndex, GetParam().Index);
    EXPECT_EQ(QApplication::focusWidget(), window.Control(GetParam().Radio));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, MeasurePictures,
                         testing::Values(
                             MeasureCase{"None", id::kNonePicture, 0, id::kMeasureNoneRadio},
                             MeasureCase{"Height", id::kHeightPicture, 1, id::kMeasureHeightRadio},
                             MeasureCase{"Slope", id::kSlopePicture, 2, id::kMeasureSlopeRadio}),
                         CaseName());
// clang-format on

TEST_F(JobSettingsPanelTest, FlatReReadsThePresetsCoolantAndMethodAndTheStoredSlope) {
    // Stored before the window opens; the expected MeasureIndex of 0 at the end belongs to this
    // value.
    EXPECT_TRUE(settings::WriteInt(settings::kSlope, 0));
    ui::MainWindow& window = Open();
    // Departs from the preset, so that CoolantOn being 1 afterwards can only come from reading the
    // preset again.
    window.CheckButton(id::kCoolantCheck, 0);
    BoxRecorder boxes;
    window.ControlAs<QAbstractButton>(id::kViseFlatRadio)->click();
    window.ReadControls();
    EXPECT_EQ(window.CoolantOn, 1);
    EXPECT_EQ(window.MethodIndex, 1);
    EXPECT_EQ(window.MeasureIndex, 0);
    // What the machine is told: ViseCommandTest, at the virtual engraver.
}

TEST_F(JobSettingsPanelTest, InsideOnZk9ClearsCoolantAndCuttingAndDisablesSlope) {
    EXPECT_TRUE(settings::WriteInt(settings::kMachineType, 0));
    BoxRecorder boxes; // no engraver: the port list says so, and each command too
    ui::MainWindow& window = Open();
    // The first preset starts with coolant and cutting on, so both zeros below are changes made by
    // choosing this vise.
    window.SendCommand(id::kInsidePicture, platform::ui::STN_CLICKED);
    window.ReadControls();
    EXPECT_EQ(window.ViseIndex, 3);
    EXPECT_EQ(window.CoolantOn, 0);
    EXPECT_FALSE(window.Control(id::kCoolantCheck)->isEnabled());
    EXPECT_EQ(window.MethodIndex, 0);
    EXPECT_FALSE(window.Control(id::kMethodCuttingRadio)->isEnabled());
    EXPECT_FALSE(window.Control(id::kMeasureSlopeRadio)->isEnabled());
}

TEST_F(JobSettingsPanelTest, TheCuttingViseIsUndoneOnModelsWithoutIt) {
    EXPECT_TRUE(settings::WriteInt(settings::kMachineType, 3)); // BL-30: flat vise only
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    window.SendCommand(id::kCuttingPicture, platform::ui::STN_CLICKED);
    window.ReadControls();
    // The choice does not stay: the index is back at 0, the flat vise.
    EXPECT_EQ(window.ViseIndex, 0);
}

TEST_F(JobSettingsPanelTest, SelectedPresetNameIsTheSelectedItemsText) {
    ui::MainWindow& window = Open();
    EXPECT_EQ(window.SelectedPresetName(), "1. Name Plate Cutting - Silver (Default)");
    // Row -1 takes the selection away; the name must then be empty, not that of the preset
    // selected before.
    Presets().setCurrentRow(-1);
    EXPECT_EQ(window.SelectedPresetName(), "");
}

} // namespace
