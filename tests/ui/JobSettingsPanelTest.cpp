#include "PanelFixture.h"
#include "platform/ui/Notifications.h"
#include "settings/ProfileKeys.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

namespace {

namespace id = ui::id;

using JobSettingsPanelTest = PanelTest;

QSlider& Slider(ui::MainWindow& window) {
    return *window.ControlAs<QSlider>(id::kFeedSlider);
}
QComboBox& Materials(ui::MainWindow& window) {
    return *window.ControlAs<QComboBox>(id::kMaterialList);
}

struct FeedCase {
    const char* Typed;
    int Slider;
    int Material; // -1 none
    const char* Completed;
};

class FeedText : public PanelTest, public testing::WithParamInterface<FeedCase> {};

TEST_P(FeedText, TheEditLeadsSliderAndMaterialAndIsCompletedOnLeaving) {
    const FeedCase& c = GetParam();
    ui::MainWindow& window = Open();
    auto* edit = window.ControlAs<QLineEdit>(id::kFeedRate);
    edit->clear();
    for (const char* key = c.Typed; *key; ++key) // one change per keystroke
        edit->insert(QString(QChar(*key)));
    EXPECT_EQ(Slider(window).value(), c.Slider);
    EXPECT_EQ(Materials(window).currentIndex(), c.Material);
    window.SendCommand(id::kFeedRate, platform::ui::EN_KILLFOCUS);
    EXPECT_EQ(window.ItemText(id::kFeedRate), c.Completed);
    EXPECT_EQ(window.FeedRateText, c.Completed);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, FeedText,
    testing::Values(FeedCase{"12", 12, -1, "12mm/s"}, FeedCase{"16", 16, 1, "16mm/s"},
                    FeedCase{"5", 5, -1, "5mm/s"}, FeedCase{"8", 8, 2, "8mm/s"},
                    FeedCase{"abc", 1, -1, "mm/s"}, FeedCase{"1.5 mm", 1, -1, "1.5mm/s"},
                    FeedCase{"99", 32, -1, "99mm/s"}));

TEST_F(JobSettingsPanelTest, TypingFollowsEachKeystroke) {
    ui::MainWindow& window = Open();
    auto* edit = window.ControlAs<QLineEdit>(id::kFeedRate);
    edit->clear();
    edit->insert("1");
    EXPECT_EQ(Slider(window).value(), 1);
    edit->insert("2");
    EXPECT_EQ(Slider(window).value(), 12);
}

TEST_F(JobSettingsPanelTest, MovingTheSliderWritesTheTextAndClearsTheMaterial) {
    ui::MainWindow& window = Open();
    Materials(window).setCurrentIndex(2);
    Slider(window).setValue(6);
    Slider(window).triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(window.ItemText(id::kFeedRate), "7mm/s");
    EXPECT_EQ(window.FeedRateText, "7mm/s");
    EXPECT_EQ(Materials(window).currentIndex(), -1);
}

TEST_F(JobSettingsPanelTest, ChoosingAMaterialSetsSliderAndText) {
    ui::MainWindow& window = Open();
    Materials(window).setCurrentIndex(4);
    window.SendCommand(id::kMaterialList, platform::ui::CBN_SELENDOK);
    EXPECT_EQ(window.FeedRateText, "24mm/s");
    EXPECT_EQ(Slider(window).value(), 24);
    EXPECT_EQ(Materials(window).currentIndex(), 4);
}

TEST_F(JobSettingsPanelTest, MethodEngravingClearsCoolantAndCuttingRestoresThePresets) {
    ui::MainWindow& window = Open(); // first preset: cutting with coolant
    window.ControlAs<QAbstractButton>(id::kMethodEngraving)->click();
    window.ReadControls();
    EXPECT_EQ(window.MethodIndex, 0);
    EXPECT_EQ(window.CoolantOn, 0);
    EXPECT_FALSE(window.Control(id::kCoolant)->isEnabled());
    window.SendCommand(id::kMethodCuttingPicture, platform::ui::STN_CLICKED);
    window.ReadControls();
    EXPECT_EQ(window.MethodIndex, 1);
    EXPECT_EQ(window.CoolantOn, 1);
    EXPECT_TRUE(window.Control(id::kCoolant)->isEnabled());
    window.SendCommand(id::kEngravingPicture, platform::ui::STN_CLICKED);
    window.ReadControls();
    EXPECT_EQ(window.MethodIndex, 0);
    EXPECT_EQ(window.CoolantOn, 0);
}

struct MeasureCase {
    int Picture;
    int Index;
    int Radio;
};

class MeasurePictures : public PanelTest, public testing::WithParamInterface<MeasureCase> {};

TEST_P(MeasurePictures, ChecksTheOptionAndFocusesItsRadioButton) {
    ui::MainWindow& window = Open();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.SendCommand(GetParam().Picture, platform::ui::STN_CLICKED);
    window.ReadControls();
    EXPECT_EQ(window.MeasureIndex, GetParam().Index);
    EXPECT_EQ(QApplication::focusWidget(), window.Control(GetParam().Radio));
}

INSTANTIATE_TEST_SUITE_P(Pictures, MeasurePictures,
                         testing::Values(MeasureCase{id::kNonePicture, 0, id::kMeasureNone},
                                         MeasureCase{id::kHeightPicture, 1, id::kMeasureHeight},
                                         MeasureCase{id::kSlopePicture, 2, id::kMeasureSlope}));

TEST_F(JobSettingsPanelTest, FlatReReadsThePresetsCoolantAndMethodAndTheStoredSlope) {
    settings::WriteInt(settings::kSlope, 0);
    ui::MainWindow& window = Open();
    window.CheckButton(id::kCoolant, 0);
    BoxRecorder boxes;
    window.ControlAs<QAbstractButton>(id::kViseFlat)->click();
    window.ReadControls();
    EXPECT_EQ(window.CoolantOn, 1);
    EXPECT_EQ(window.MethodIndex, 1);
    EXPECT_EQ(window.MeasureIndex, 0);
    // What the machine is told: ViseCommandTest, at the virtual engraver.
}

TEST_F(JobSettingsPanelTest, InsideOnZk9ClearsCoolantAndCuttingAndDisablesSlope) {
    settings::WriteInt(settings::kMachineType, 0);
    BoxRecorder boxes; // no engraver: the port list says so, and each command too
    ui::MainWindow& window = Open();
    window.SendCommand(id::kInsidePicture, platform::ui::STN_CLICKED);
    window.ReadControls();
    EXPECT_EQ(window.ViseIndex, 3);
    EXPECT_EQ(window.CoolantOn, 0);
    EXPECT_FALSE(window.Control(id::kCoolant)->isEnabled());
    EXPECT_EQ(window.MethodIndex, 0);
    EXPECT_FALSE(window.Control(id::kMethodCutting)->isEnabled());
    EXPECT_FALSE(window.Control(id::kMeasureSlope)->isEnabled());
}

TEST_F(JobSettingsPanelTest, TheCuttingViseIsUndoneOnModelsWithoutIt) {
    settings::WriteInt(settings::kMachineType, 3); // BL-30: flat vise only
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    window.SendCommand(id::kCuttingPicture, platform::ui::STN_CLICKED);
    window.ReadControls();
    EXPECT_EQ(window.ViseIndex, 0);
}

TEST_F(JobSettingsPanelTest, SelectedPresetNameIsTheSelectedItemsText) {
    ui::MainWindow& window = Open();
    EXPECT_EQ(window.SelectedPresetName(), "1. Name Plate Cutting - Silver (Default)");
    Presets().setCurrentRow(-1);
    EXPECT_EQ(window.SelectedPresetName(), "");
}

} // namespace
