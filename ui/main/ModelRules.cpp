// The machine-model rules: which vises, coolant and methods a model has, which
// settings may be combined for the model and the vise, and the baud rate of
// every transmission.

#include "ui/main/MainWindow.h"

#include "serial/PortTable.h"
#include "settings/ProfileKeys.h"
#include "ui/main/MainWindowIds.h"

namespace ui {

namespace {

// Models, by their index in combo 1049.
constexpr int kZk9 = 0;
constexpr int kZk7 = 1;
constexpr int kLastModel = 6;
// Vises, by their position in the vise radio group.
constexpr int kViseFlat = 0;
constexpr int kViseRotary = 2;
constexpr int kViseInside = 3;
// Measurements.
constexpr int kMeasureNone = 0;
constexpr int kMeasureHeight = 1;
constexpr int kMeasureSlope = 2;
// The measurement when none was stored by a transmission yet.
constexpr int kDefaultMeasure = 1;

// The machine's line rate: the ZK-7 runs at 19200 baud, every other model
// (and no model) at 115200.
constexpr std::int32_t BaudRateOf(int model) { return model == kZk7 ? 19200 : 115200; }

bool IsModel(int model) { return model >= 0 && model <= kLastModel; }

} // namespace

MainWindow::ModelLayout MainWindow::LayoutOf(int model) {
    ModelLayout layout;
    layout.Flat = model != 6;
    layout.RotaryAndInside = model != 3 && model != 5;
    layout.Coolant = model == kZk9 || model == kZk7;
    layout.Cutting = model >= 0 && model <= 3;
    return layout;
}

void MainWindow::ShowOption(int id, bool available) {
    ShowItem(id, available);
    EnableItem(id, available);
}

void MainWindow::ApplyModelLayout() {
    ReadControls();
    serial::GetPortTable().BaudRate = BaudRateOf(ModelIndex);
    if (IsModel(ModelIndex)) {
        const ModelLayout layout = LayoutOf(ModelIndex);
        ShowOption(id::kViseFlat, layout.Flat);
        ShowOption(id::kFlatPicture, layout.Flat);
        ShowOption(id::kViseRotary, layout.RotaryAndInside);
        ShowOption(id::kRotaryPicture, layout.RotaryAndInside);
        ShowOption(id::kViseInside, layout.RotaryAndInside);
        ShowOption(id::kInsidePicture, layout.RotaryAndInside);
        if (!layout.RotaryAndInside && ViseIndex != kViseFlat)
            ViseIndex = kViseFlat;
        if (!layout.Flat && ViseIndex == kViseFlat)
            ViseIndex = kViseRotary;
        ShowItem(id::kCoolantGroup, layout.Coolant);
        ShowItem(id::kCoolantPicture, layout.Coolant);
        ShowItem(id::kCoolant, layout.Coolant);
        ShowItem(id::kMethodCuttingPicture, layout.Cutting);
        ShowItem(id::kMethodCutting, layout.Cutting);
    }
    WriteControls();
}

void MainWindow::ApplySettingsRules() {
    ReadControls();
    MeasureIndex = settings::ReadInt(settings::kSlope, kDefaultMeasure);
    if (IsModel(ModelIndex)) {
        const bool coolant = (ModelIndex == kZk9 || ModelIndex == kZk7) && ViseIndex != kViseInside;
        EnableItem(id::kCoolant, coolant);
        EnableItem(id::kCoolantGroup, coolant);
        if (!coolant)
            CoolantOn = 0;

        const bool cutting = ModelIndex <= 3 && ViseIndex != kViseInside;
        EnableItem(id::kMethodCutting, cutting);
        EnableItem(id::kMethodCuttingPicture, cutting);
        if (!cutting)
            MethodIndex = 0;

        EnableItem(id::kMeasureNone, true);
        EnableItem(id::kNonePicture, true);
        EnableItem(id::kMeasureHeight, true);
        EnableItem(id::kHeightPicture, true);
        bool height = true;
        bool slope = true;
        if (ModelIndex == kZk7 && ViseIndex == kViseInside) {
            height = false;
            slope = false;
            MeasureIndex = kMeasureNone;
        } else if (ViseIndex == kViseRotary || ViseIndex == kViseInside) {
            slope = false;
            if (MeasureIndex == kMeasureSlope)
                MeasureIndex = kMeasureHeight;
        }
        EnableItem(id::kMeasureHeight, height);
        EnableItem(id::kHeightPicture, height);
        EnableItem(id::kMeasureSlope, slope);
        EnableItem(id::kSlopePicture, slope);
    }
    WriteControls();
}

} // namespace ui
