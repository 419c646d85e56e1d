// The machine-model rules in the window: the options of the model shown or
// hidden, those its vise and method allow enabled or greyed, the settings
// corrected to them, and the line rate of every transmission. The rules
// themselves are job::ModelRules'.

#include "ui/main/MainWindow.h"

#include "job/ModelRules.h"
#include "serial/PortTable.h"
#include "settings/ProfileKeys.h"
#include "ui/main/MainWindowIds.h"

namespace ui {

namespace {

// The measurement when none was stored by a transmission yet.
constexpr int kDefaultMeasure = job::kMeasureHeight;

} // namespace

void MainWindow::ShowOption(int id, bool available) {
    ShowItem(id, available);
    EnableItem(id, available);
}

job::JobSettings MainWindow::FieldSettings() const {
    job::JobSettings settings;
    settings.ModelIndex = ModelIndex;
    settings.ViseIndex = ViseIndex;
    settings.MeasureIndex = MeasureIndex;
    settings.MethodIndex = MethodIndex;
    settings.CoolantOn = CoolantOn;
    settings.FeedRateText = FeedRateText;
    settings.RingSize = RingSize;
    settings.RingDiameter = RingDiameter;
    return settings;
}

void MainWindow::EnforceModelRules() {
    if (!job::IsModel(ModelIndex))
        return;
    job::JobSettings settings = FieldSettings();
    const job::AllowedOptions allowed = job::ApplyModelRules(settings);
    MethodIndex = settings.MethodIndex;
    CoolantOn = settings.CoolantOn;
    MeasureIndex = settings.MeasureIndex;
    EnableItem(id::kCoolantCheck, allowed.Coolant);
    EnableItem(id::kCoolantGroup, allowed.Coolant);
    EnableItem(id::kMethodCuttingRadio, allowed.Cutting);
    EnableItem(id::kMethodCuttingPicture, allowed.Cutting);
    EnableItem(id::kMeasureNoneRadio, true);
    EnableItem(id::kNonePicture, true);
    EnableItem(id::kMeasureHeightRadio, allowed.Height);
    EnableItem(id::kHeightPicture, allowed.Height);
    EnableItem(id::kMeasureSlopeRadio, allowed.Slope);
    EnableItem(id::kSlopePicture, allowed.Slope);
}

void MainWindow::ShowJobVises(bool rotary) {
    // The vises of the other family are hidden and can take no click; the
    // job's own are shown, greyed where the model lacks them (a job for
    // another machine, which Transmit refuses with a message). The cutting
    // vise holds flat work too; its button lies below the visible area, so
    // only a preset chooses it.
    const bool anyModel = !job::IsModel(ModelIndex);
    const job::ModelLayout layout = job::LayoutOf(ModelIndex);
    for (int flat :
         {id::kFlatPicture, id::kViseFlatRadio, id::kCuttingPicture, id::kViseCuttingRadio}) {
        ShowItem(flat, !rotary);
        EnableItem(flat, !rotary && (anyModel || layout.Flat || flat == id::kViseCuttingRadio ||
                                     flat == id::kCuttingPicture));
    }
    for (int ring :
         {id::kRotaryPicture, id::kViseRotaryRadio, id::kInsidePicture, id::kViseInsideRadio}) {
        ShowItem(ring, rotary);
        EnableItem(ring, rotary && (anyModel || layout.RotaryAndInside));
    }
}

void MainWindow::ApplyModelLayout() {
    ReadControls();
    serial::GetPortTable().BaudRate = job::BaudRateOf(ModelIndex);
    if (job::IsModel(ModelIndex)) {
        const job::ModelLayout layout = job::LayoutOf(ModelIndex);
        // With a job selected the vises are those of its family, as
        // selecting it set them: a model chosen afterwards must not offer a
        // flat job the ring vises (or a ring job the flat ones).
        const bool jobShown = NcDataList.CurSel() >= 0 && PresetType != -1;
        if (jobShown) {
            ShowJobVises(PresetType == 1);
        } else {
            ShowOption(id::kViseFlatRadio, layout.Flat);
            ShowOption(id::kFlatPicture, layout.Flat);
            ShowOption(id::kViseRotaryRadio, layout.RotaryAndInside);
            ShowOption(id::kRotaryPicture, layout.RotaryAndInside);
            ShowOption(id::kViseInsideRadio, layout.RotaryAndInside);
            ShowOption(id::kInsidePicture, layout.RotaryAndInside);
        }
        // The model's vise for the one chosen, but never one of the other
        // family for a job: a ring job on a model without ring vises keeps
        // its greyed vise, which Transmit refuses with a message, rather
        // than going out as a flat job.
        const int forModel = job::ViseForModel(ModelIndex, ViseIndex);
        const auto ringVise = [](int vise) { return vise >= job::kViseRotary; };
        if (!jobShown || ViseIndex < 0 || ringVise(forModel) == ringVise(ViseIndex))
            ViseIndex = forModel;
        ShowItem(id::kCoolantGroup, layout.Coolant);
        ShowItem(id::kCoolantPicture, layout.Coolant);
        ShowItem(id::kCoolantCheck, layout.Coolant);
        ShowItem(id::kMethodCuttingPicture, layout.Cutting);
        ShowItem(id::kMethodCuttingRadio, layout.Cutting);
    }
    // A hidden option is also one the settings may not use: the vise
    // "Cutting" runs only this layout, and must not keep a preset's coolant
    // or method that the model lacks.
    EnforceModelRules();
    WriteControls();
}

void MainWindow::ApplySettingsRules() {
    ReadControls();
    MeasureIndex = settings::ReadInt(settings::kSlope, kDefaultMeasure);
    EnforceModelRules();
    WriteControls();
}

} // namespace ui
