// The machine-model rules over every model and vise: which options exist,
// which may be combined, the corrections of the settings and the baud rate.

#include "TestHome.h"
#include "UiTestSupport.h"

#include "serial/PortTable.h"
#include "settings/ProfileKeys.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>

namespace {

namespace id = ui::id;

// Indexes 0 to 6 are the values of ModelIndex; the names, kLayout and the Model column of kRules
// follow this order, so a new model needs an entry in each. The tests also use 7 as the first
// index past the last model.
constexpr int kModels = 7;
const char* const kModelNames[kModels] = {"ZK-9",  "ZK-7",  "BL-40",  "BL-30",
                                          "BL-25", "BL-10", "BL-LOOP"};

class ModelOptionsTest : public testing::Test {
protected:
    // Each test gets a window of its own. home_ is declared before window_, so it is set up before
    // the window exists and outlives it.
    void SetUp() override {
        // The rules run on a window without a model; it lists no port.
        window_ = std::make_unique<ui::MainWindow>();
        window_->Create();
        // Both timers are stopped so that neither can act on the window in the middle of a case.
        window_->KillTimer(ui::MainWindow::kModelPromptTimer);
        window_->KillTimer(ui::MainWindow::kPortWatchTimer);
    }
    void TearDown() override { window_.reset(); }

    // Puts the fields into the controls as the operator would have left them.
    void Set(int model, int vise, int coolant = 1, int method = 1, int measure = 2) {
        ui::MainWindow& w = *window_;
        // Reading first fills the fields from the controls, so that WriteControls changes the five
        // given here and puts the others back as they were.
        w.ReadControls();
        w.ModelIndex = model;
        w.ViseIndex = vise;
        w.CoolantOn = coolant;
        w.MethodIndex = method;
        w.MeasureIndex = measure;
        w.WriteControls();
    }
    // The window is never shown in these tests, so isVisible() would be false for every control.
    // isHidden() tells whether the control itself was hidden.
    bool Shown(int control) const { return !window_->Control(control)->isHidden(); }
    // Qt also reports a control as disabled while a parent widget of it is disabled.
    bool Enabled(int control) const { return window_->Control(control)->isEnabled(); }

    TestHome home_;
    std::unique_ptr<ui::MainWindow> window_;
};

// What each model has, as the machines are built.
struct LayoutRow {
    bool Flat, RotaryInside, Coolant, Cutting;
    // ViseIndex after the layout, for ViseIndex -1, 0, 1, 2, 3 before it.
    int Vise[5];
};
// Indexed by ModelIndex. A model with both vise families keeps the vise, even -1 for none. BL-30
// and BL-10 turn every value into 0, and BL-LOOP turns just 0 into 2, its first ring vise, and
// leaves -1 alone.
constexpr LayoutRow kLayout[kModels] = {
    {true, true, true, true, {-1, 0, 1, 2, 3}},    // ZK-9
    {true, true, true, true, {-1, 0, 1, 2, 3}},    // ZK-7
    {true, true, false, true, {-1, 0, 1, 2, 3}},   // BL-40
    {true, false, false, true, {0, 0, 0, 0, 0}},   // BL-30
    {true, true, false, false, {-1, 0, 1, 2, 3}},  // BL-25
    {true, false, false, false, {0, 0, 0, 0, 0}},  // BL-10
    {false, true, false, false, {-1, 2, 1, 2, 3}}, // BL-LOOP
};

struct ModelVise {
    int Model;
    int Vise;
};
// GoogleTest finds this by argument lookup and prints it in failure messages instead of the raw
// bytes. Model must be a valid index here, as it is not checked.
void PrintTo(const ModelVise& c, std::ostream* os) {
    *os << kModelNames[c.Model] << " vise " << c.Vise;
}

// Seven models with five vises each, -1 for no vise included, give 35 cases.
std::vector<ModelVise> EveryModelAndVise() {
    std::vector<ModelVise> all;
    for (int model = 0; model < kModels; ++model)
        for (int vise = -1; vise <= 3; ++vise)
            all.push_back({model, vise});
    return all;
}

// Test names may hold letters, digits and underscores and must be unique in a suite, so dashes are
// dropped and -1 is spelled out: {2, -1} becomes "BL40_ViseNone" and {6, 3} becomes
// "BLLOOP_Vise3".
std::string CaseName(const testing::TestParamInfo<ModelVise>& info) {
    std::string name = kModelNames[info.param.Model];
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name + "_Vise" +
           (info.param.Vise < 0 ? std::string("None") : std::to_string(info.param.Vise));
}

class ModelLayoutTest : public ModelOptionsTest, public testing::WithParamInterface<ModelVise> {};

TEST_P(ModelLayoutTest, ShowsTheModelsOptionsAndCorrectsTheVise) {
    const auto [model, vise] = GetParam();
    const LayoutRow& row = kLayout[model];
    Set(model, vise);
    // ApplySettingsRules is deliberately not run here: what is checked below comes from the layout
    // alone.
    window_->ApplyModelLayout();
    // The column is shifted by one because the vises start at -1. BL-LOOP with vise 0 reads
    // Vise[1] and expects 2.
    EXPECT_EQ(window_->ViseIndex, row.Vise[vise + 1]);
    for (int control : {id::kViseFlatRadio, id::kFlatPicture}) {
        EXPECT_EQ(Shown(control), row.Flat) << control;
        EXPECT_EQ(Enabled(control), row.Flat) << control;
    }
    for (int control :
         {id::kViseRotaryRadio, id::kRotaryPicture, id::kViseInsideRadio, id::kInsidePicture}) {
        EXPECT_EQ(Shown(control), row.RotaryInside) << control;
        EXPECT_EQ(Enabled(control), row.RotaryInside) << control;
    }
    // Coolant and cutting are checked for visibility alone; whether they are enabled depends on
    // the vise too and is covered by SettingsRulesTest.
    for (int control : {id::kCoolantGroup, id::kCoolantPicture, id::kCoolantCheck})
        EXPECT_EQ(Shown(control), row.Coolant) << control;
    for (int control : {id::kMethodCuttingPicture, id::kMethodCuttingRadio})
        EXPECT_EQ(Shown(control), row.Cutting) << control;
    EXPECT_TRUE(Shown(id::kMethodEngravingRadio));
    EXPECT_EQ(serial::GetPortTable().BaudRate.load(), model == 1 ? 19200 : 115200);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelLayoutTest, testing::ValuesIn(EveryModelAndVise()), CaseName);

// What may be combined, for each model and vise, with a cutting preset
// (coolant on): the options left enabled, and the measurement after the
// rules for nothing stored and for a stored "Slope" of 0, 1 and 2.
struct RulesRow {
    // The rows include pairs that the layout would correct, such as BL-30 with vise 2, because the
    // settings rules are run without the layout and must hold by themselves.
    int Model;
    int Vise;
    bool Coolant, Cutting, Height, Slope;
    // A stored choice that is not allowed falls back to the next lower one that is. With vise 2
    // slope is refused, so 2 becomes 1; ZK-7 with vise 3 refuses height as well, so every stored
    // value ends at 0.
    int Measure[4]; // stored: none, 0, 1, 2
};
void PrintTo(const RulesRow& c, std::ostream* os) {
    *os << kModelNames[c.Model] << " vise " << c.Vise;
}

// clang-format off
const RulesRow kRules[] = {
    //       vise  coolant cutting height slope  measure after the rules
    {0, -1, true,  true,  true,  true,  {1, 0, 1, 2}}, // ZK-9
    {0,  0, true,  true,  true,  true,  {1, 0, 1, 2}},
    {0,  1, true,  true,  true,  true,  {1, 0, 1, 2}},
    {0,  2, true,  true,  true,  false, {1, 0, 1, 1}},
    {0,  3, false, false, true,  false, {1, 0, 1, 1}},
    {1, -1, true,  true,  true,  true,  {1, 0, 1, 2}}, // ZK-7
    {1,  0, true,  true,  true,  true,  {1, 0, 1, 2}},
    {1,  1, true,  true,  true,  true,  {1, 0, 1, 2}},
    {1,  2, true,  true,  true,  false, {1, 0, 1, 1}},
    {1,  3, false, false, false, false, {0, 0, 0, 0}},
    {2, -1, false, true,  true,  true,  {1, 0, 1, 2}}, // BL-40
    {2,  0, false, true,  true,  true,  {1, 0, 1, 2}},
    {2,  1, false, true,  true,  true,  {1, 0, 1, 2}},
    {2,  2, false, true,  true,  false, {1, 0, 1, 1}},
    {2,  3, false, false, true,  false, {1, 0, 1, 1}},
    {3, -1, false, true,  true,  true,  {1, 0, 1, 2}}, // BL-30
    {3,  0, false, true,  true,  true,  {1, 0, 1, 2}},
    {3,  1, false, true,  true,  true,  {1, 0, 1, 2}},
    {3,  2, false, true,  true,  false, {1, 0, 1, 1}},
    {3,  3, false, false, true,  false, {1, 0, 1, 1}},
    {4, -1, false, false, true,  true,  {1, 0, 1, 2}}, // BL-25
    {4,  0, false, false, true,  true,  {1, 0, 1, 2}},
    {4,  1, false, false, true,  true,  {1, 0, 1, 2}},
    {4,  2, false, false, true,  false, {1, 0, 1, 1}},
    {4,  3, false, false, true,  false, {1, 0, 1, 1}},
    {5, -1, false, false, true,  true,  {1, 0, 1, 2}}, // BL-10
    {5,  0, false, false, true,  true,  {1, 0, 1, 2}},
    {5,  1, false, false, true,  true,  {1, 0, 1, 2}},
    {5,  2, false, false, true,  false, {1, 0, 1, 1}},
    {5,  3, false, false, true,  false, {1, 0, 1, 1}},
    {6, -1, false, false, true,  true,  {1, 0, 1, 2}}, // BL-LOOP
    {6,  0, false, false, true,  true,  {1, 0, 1, 2}},
    {6,  1, false, false, true,  true,  {1, 0, 1, 2}},
    {6,  2, false, false, true,  false, {1, 0, 1, 1}},
    {6,  3, false, false, true,  false, {1, 0, 1, 1}},
};
// clang-format on

class SettingsRulesTest : public ModelOptionsTest, public testing::WithParamInterface<RulesRow> {};

TEST_P(SettingsRulesTest, EnablesWhatTheModelAndViseAllowAndCorrectsTheSettings) {
    const RulesRow& row = GetParam();
    // The pass with nothing stored has to come first: later passes write the key and nothing here
    // removes it again.
    const int stored[] = {-2, 0, 1, 2}; // -2: nothing stored
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(stored[i]);
        if (stored[i] != -2) {
            EXPECT_TRUE(settings::WriteInt(settings::kSlope, stored[i]));
        }
        // The fields are set anew in each pass because the rules change them. Coolant and cutting
        // start switched on, so a 0 afterwards is a correction, and the measurement starts at 0,
        // so a 1 or 2 must come from the rules.
        Set(row.Model, row.Vise, 1, 1, 0);
        window_->ApplySettingsRules();
        EXPECT_EQ(Enabled(id::kCoolantCheck), row.Coolant);
        EXPECT_EQ(Enabled(id::kCoolantGroup), row.Coolant);
        EXPECT_EQ(window_->CoolantOn, row.Coolant ? 1 : 0);
        EXPECT_EQ(Enabled(id::kMethodCuttingRadio), row.Cutting);
        EXPECT_EQ(Enabled(id::kMethodCuttingPicture), row.Cutting);
        EXPECT_EQ(window_->MethodIndex, row.Cutting ? 1 : 0);
        EXPECT_TRUE(Enabled(id::kMeasureNoneRadio));
        EXPECT_TRUE(Enabled(id::kNonePicture));
        EXPECT_EQ(Enabled(id::kMeasureHeightRadio), row.Height);
        EXPECT_EQ(Enabled(id::kHeightPicture), row.Height);
        EXPECT_EQ(Enabled(id::kMeasureSlopeRadio), row.Slope);
        EXPECT_EQ(Enabled(id::kSlopePicture), row.Slope);
        EXPECT_EQ(window_->MeasureIndex, row.Measure[i]);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Models, SettingsRulesTest, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<RulesRow>& info) {
                             // The row is repacked as a ModelVise so that both suites share one
                             // naming scheme. Equal case names do not clash, as the suites differ.
                             return CaseName(testing::TestParamInfo<ModelVise>(
                                 {info.param.Model, info.param.Vise}, info.index));
                         });
// clang-format on

// Engraving keeps coolant off on every model that has it.
TEST_F(ModelOptionsTest, CoolantIsGreyedWhileEngraving) {
    for (int model : {0, 1}) {
        SCOPED_TRACE(model);
        // With vise 0 and cutting, kRules leaves coolant enabled on both models, so method 0,
        // engraving, is the one reason for the refusal.
        Set(model, 0, 1, 0, 1);
        window_->ApplySettingsRules();
        EXPECT_FALSE(Enabled(id::kCoolantCheck));
        EXPECT_EQ(window_->CoolantOn, 0);
    }
}

TEST_F(ModelOptionsTest, WithoutAModelOnlyTheBaudRateAndTheMeasurementChange) {
    // No model, the first index past the table and one far beyond it must all be treated alike.
    for (int model : {-1, 7, 42}) {
        SCOPED_TRACE(model);
        // Set to the other rate in each pass, so that 115200 below proves that the layout wrote
        // it.
        serial::GetPortTable().BaudRate = 19200;
        EXPECT_TRUE(settings::WriteInt(settings::kSlope, 2));
        // Vise 3 would switch off coolant, cutting and slope on every model in kRules. That they
        // survive, and that the stored slope is taken over, shows that no model's rules were
        // applied.
        Set(model, 3, 1, 1, 0);
        const bool slopeBefore = Enabled(id::kMeasureSlopeRadio);
        window_->ApplyModelLayout();
        window_->ApplySettingsRules();
        EXPECT_EQ(serial::GetPortTable().BaudRate.load(), 115200);
        EXPECT_EQ(window_->MeasureIndex, 2);
        EXPECT_EQ(window_->CoolantOn, 1);
        EXPECT_EQ(window_->MethodIndex, 1);
        EXPECT_EQ(Enabled(id::kMeasureSlopeRadio), slopeBefore);
    }
}

TEST_F(ModelOptionsTest, ChoosingAModelStoresItAndRunsBothRules) {
    BoxRecorder boxes; // no port for the model: the port list says so
    Set(-1, 0);
    window_->SetItemText(id::kModelList, "BL-LOOP");
    window_->OnModelChanged();
    EXPECT_EQ(window_->ModelIndex, 6);
    EXPECT_EQ(settings::ReadInt(settings::kMachineType), 6);
    EXPECT_EQ(window_->ViseIndex, 2) << "BL-LOOP has no flat vise";
    // Slope is allowed with vise 0 but not with vise 2, so this holds only if the layout corrects
    // the vise before the settings rules run.
    EXPECT_FALSE(Enabled(id::kMeasureSlopeRadio));
    EXPECT_EQ(boxes.Requests().size(), 1u);
}

} // namespace
