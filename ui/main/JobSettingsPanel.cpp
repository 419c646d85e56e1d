// The job settings panel: vise, method and measurement choices with their
// pictures, the coolant check box, and the feed rate kept in step between
// the edit (the master), the slider and the material list, with the speed
// indicator that shows it.

#include "ui/main/MainWindow.h"

#include "job/DirectCommand.h"
#include "job/JobSettings.h"
#include "platform/LeadingNumber.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/StaticControl.h"
#include "settings/BuiltInPresets.h"
#include "settings/PresetStore.h"
#include "settings/ProfileKeys.h"
#include "ui/main/MainWindowIds.h"

#include <QComboBox>
#include <QPainter>
#include <QSlider>

#include <cstdio>

namespace ui {

namespace {

// One row of the material list. The feed rate is also the key by which a typed or slid feed finds
// its material again, so two rows with the same rate would both lead to the first.
struct Material {
    const char* Text;
    int FeedRate; // mm/s
};

constexpr Material kMaterials[] = {
    {"Metal", 2}, {"Wax", 16}, {"Wood", 8}, {"Acryl", 6}, {"Diamond Drag", 24},
};

// The slider's range is also the range that IsSendableFeedRate accepts, so changing either end
// changes which jobs may be sent.
constexpr int kSliderMinimum = 1;
constexpr int kSliderMaximum = 32;
constexpr int kSliderTicks = 4;

// Characters kept by the feed text when the edit is left.
constexpr char kFeedDigits[] = "0123456789.";

std::string FeedText(int rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%dmm/s", rate);
    return text;
}

} // namespace

// Fills the list before choosing its first row, then runs OnMaterialChosen so that slider and edit
// take that row's feed: "Metal" gives 2 and the text "2mm/s".
void MainWindow::SetUpFeedRatePanel() {
    if (auto* materials = ControlAs<QComboBox>(id::kMaterialList)) {
        // The rate travels as the item's data, so the handlers read it from the list and need no
        // matching row numbers in kMaterials.
        for (const Material& material : kMaterials)
            materials->addItem(QString::fromUtf8(material.Text), material.FeedRate);
        materials->setCurrentIndex(0);
    }
    if (auto* slider = ControlAs<QSlider>(id::kFeedSlider)) {
        slider->setRange(kSliderMinimum, kSliderMaximum);
        slider->setTickInterval(kSliderTicks);
    }
    if (auto* frame = ControlAs<platform::ui::StaticControl>(id::kSpeedIndicator))
        frame->SetOverlay(
            [this](QPainter& painter, const QRect& rect) { PaintSpeedIndicator(painter, rect); });
    OnMaterialChosen();
}

// Carries the chosen material's feed to the slider and the edit. Without a selected row the feed
// stays as it was read.
void MainWindow::OnMaterialChosen() {
    // WriteControls below writes every exchanged field, so the fields must first take what the
    // operator has changed on screen.
    ReadControls();
    auto* materials = ControlAs<QComboBox>(id::kMaterialList);
    if (materials && materials->currentIndex() >= 0) {
        int rate = materials->currentData().toInt();
        if (auto* slider = ControlAs<QSlider>(id::kFeedSlider))
            slider->setValue(rate);
        FeedRateText = FeedText(rate);
    }
    WriteControls();
}

void MainWindow::OnFeedTextChanged() {
    // The edit also reports the changes that WriteControls makes, in the
    // middle of its pass: a full ReadControls here would put the controls
    // not yet written back into their fields and undo the new settings, so
    // only the feed rate text is taken.
    FeedRateText = ItemText(id::kFeedRate);
    int rate = platform::LeadingInt(FeedRateText);
    if (auto* materials = ControlAs<QComboBox>(id::kMaterialList)) {
        // The first row with this rate wins, and -1 clears the selection: a feed of 8 selects
        // "Wood", a feed of 7 leaves no material selected.
        int match = -1;
        for (int i = 0; i < materials->count() && match < 0; ++i)
            if (materials->itemData(i).toInt() == rate)
                match = i;
        materials->setCurrentIndex(match);
    }
    // QSlider clamps the value to its range: for a feed of 40 the slider stands at 32 while the
    // edit keeps its 40.
    if (auto* slider = ControlAs<QSlider>(id::kFeedSlider))
        slider->setValue(rate); // the slider keeps its range
    // PaintSpeedIndicator reads the edit itself, so a repaint is enough to bring colour and label
    // up to date.
    if (QWidget* indicator = Control(id::kSpeedIndicator))
        indicator->update();
}

bool MainWindow::IsSendableFeedRate(const std::string& feedRateText) {
    const int rate = platform::LeadingInt(feedRateText);
    return rate >= kSliderMinimum && rate <= kSliderMaximum;
}

// Tidies the feed text once the operator has left the edit, so that typing is not rewritten
// halfway.
void MainWindow::OnFeedTextCompleted() {
    ReadControls();
    // Keeps the leading run of digits and points and puts the unit behind it: "12abc" becomes
    // "12mm/s". With nothing else in the text, run is npos and substr keeps it whole; an empty
    // text becomes a bare "mm/s".
    std::size_t run = FeedRateText.find_first_not_of(kFeedDigits);
    FeedRateText = FeedRateText.substr(0, run) + "mm/s";
    WriteControls();
}

// Makes the slider's position the new feed text. The scroll message carries the control's id, and
// scrolling from another control is ignored.
void MainWindow::OnFeedSlider(std::intptr_t control) {
    if (control != id::kFeedSlider)
        return;
    ReadControls();
    if (auto* materials = ControlAs<QComboBox>(id::kMaterialList))
        materials->setCurrentIndex(-1);
    if (auto* slider = ControlAs<QSlider>(id::kFeedSlider))
        FeedRateText = FeedText(slider->value());
    WriteControls();
    // Looks the material up again after the selection was cleared above: sliding to 16 selects
    // "Wax", sliding to 17 leaves the list without a selection.
    OnFeedTextChanged();
}

void MainWindow::DeclareJobSettingsHandlers() {
    using platform::ui::BN_CLICKED;
    using platform::ui::STN_CLICKED;
    OnCommand(id::kViseFlatRadio, BN_CLICKED, [this] { OnViseFlat(); });
    OnCommand(id::kViseCuttingRadio, BN_CLICKED, [this] { OnViseCutting(); });
    OnCommand(id::kViseRotaryRadio, BN_CLICKED, [this] { OnViseRotary(); });
    OnCommand(id::kViseInsideRadio, BN_CLICKED, [this] { OnViseInside(); });
    OnCommand(id::kFlatPicture, STN_CLICKED, [this] { OnVisePicture(job::kViseFlat); });
    OnCommand(id::kCuttingPicture, STN_CLICKED, [this] { OnVisePicture(job::kViseCutting); });
    OnCommand(id::kRotaryPicture, STN_CLICKED, [this] { OnVisePicture(job::kViseRotary); });
    OnCommand(id::kInsidePicture, STN_CLICKED, [this] { OnVisePicture(job::kViseInside); });
    OnCommand(id::kMethodCuttingRadio, BN_CLICKED, [this] { OnMethodCutting(); });
    OnCommand(id::kMethodEngravingRadio, BN_CLICKED, [this] { OnMethodEngraving(); });
    OnCommand(id::kMethodCuttingPicture, STN_CLICKED,
              [this] { OnMethodPicture(job::kMethodCutting); });
    OnCommand(id::kEngravingPicture, STN_CLICKED,
              [this] { OnMethodPicture(job::kMethodEngraving); });
    OnCommand(id::kNonePicture, STN_CLICKED, [this] { OnMeasurePicture(job::kMeasureNone); });
    OnCommand(id::kHeightPicture, STN_CLICKED, [this] { OnMeasurePicture(job::kMeasureHeight); });
    OnCommand(id::kSlopePicture, STN_CLICKED, [this] { OnMeasurePicture(job::kMeasureSlope); });
    // Nothing else depends on the coolant box, so its click just brings the fields up to date.
    OnCommand(id::kCoolantCheck, BN_CLICKED, [this] { ReadControls(); });
    OnCommand(id::kFeedRate, platform::ui::EN_KILLFOCUS, [this] { OnFeedTextCompleted(); });
    OnMessage(platform::ui::WM_HSCROLL,
              [this](std::uintptr_t, std::intptr_t control) -> std::intptr_t {
                  OnFeedSlider(control);
                  return 0;
              });
}

// What the "Flat", "Rotary" and "Cutting" vises do first: coolant and method
// come back from the selected preset, the measurement from the last flat job
// sent.
void MainWindow::ApplyPresetViseSettings() {
    // Takes in the vise just chosen. Without this, the WriteControls below would set the radio
    // buttons back to the old ViseIndex.
    ReadControls();
    settings::PresetStore store;
    store.SetFile(settings::kPresetFileName);
    std::string preset = SelectedPresetName();
    CoolantOn = settings::PresetInt(store, preset, settings::kPresetCoolant);
    MethodIndex = settings::PresetInt(store, preset, settings::kPresetSpindle);
    MeasureIndex = settings::ReadInt(settings::kSlope);
    WriteControls();
}

void MainWindow::OnViseFlat() {
    ApplyPresetViseSettings();
    ApplySettingsRules();
    if (Initialized == 1)
        SendDirectCommand(job::kViseFlatCommand);
}

void MainWindow::OnViseRotary() {
    ApplyPresetViseSettings();
    ApplySettingsRules();
    if (Initialized == 1)
        SendDirectCommand(job::kViseRotaryCommand);
}

// Unlike the other vises, this one takes nothing from the preset: coolant is off and the method is
// engraving, whatever the preset says.
void MainWindow::OnViseInside() {
    ReadControls();
    CoolantOn = 0;
    MeasureIndex = settings::ReadInt(settings::kSlope);
    MethodIndex = job::kMethodEngraving;
    WriteControls();
    ApplySettingsRules();
    if (Initialized == 1)
        SendDirectCommand(job::kViseInsideCommand);
}

void MainWindow::OnViseCutting() {
    ApplyPresetViseSettings();
    // The model layout, not the settings rules (the measurement stays as
    // read): models without the cutting vise turn it back to "Flat".
    ApplyModelLayout();
    SendDirectCommand(job::kViseCuttingCommand);
}

// A click on a picture does not move the radio button. The vise is therefore written to the
// controls first, because the handler called next begins with ReadControls and would otherwise
// read the old vise back.
void MainWindow::OnVisePicture(int vise) {
    ReadControls();
    ViseIndex = vise;
    WriteControls();
    switch (vise) {
    case job::kViseFlat:
        OnViseFlat();
        break;
    case job::kViseCutting:
        OnViseCutting();
        break;
    case job::kViseRotary:
        OnViseRotary();
        break;
    case job::kViseInside:
        OnViseInside();
        break;
    }
}

void MainWindow::OnMethodCutting() {
    ReadControls();
    // Index 0 is "Engraving", which runs without coolant. For another method the coolant comes
    // from the selected preset, replacing what the box showed.
    if (MethodIndex != 0) {
        settings::PresetStore store;
        store.SetFile(settings::kPresetFileName);
        CoolantOn = settings::PresetInt(store, SelectedPresetName(), settings::kPresetCoolant);
    } else {
        CoolantOn = 0;
    }
    // Enabled before EnforceModelRules, which may grey the box again; in the reverse order a model
    // without coolant would end up with a usable box.
    EnableItem(id::kCoolantCheck, true);
    // The preset's coolant only where the model and vise allow it.
    EnforceModelRules();
    WriteControls();
}

void MainWindow::OnMethodEngraving() {
    ReadControls();
    CoolantOn = 0;
    EnforceModelRules();
    WriteControls();
    // Disabled after EnforceModelRules, since the rules enable the coolant box for a model that
    // has coolant and would undo an earlier disabling.
    EnableItem(id::kCoolantCheck, false);
}

// The method goes to the radio buttons before its handler runs, for the same reason as in
// OnVisePicture: the handler reads the controls first.
void MainWindow::OnMethodPicture(int method) {
    ReadControls();
    MethodIndex = method;
    WriteControls();
    if (method != job::kMethodEngraving)
        OnMethodCutting();
    else
        OnMethodEngraving();
}

// The measure is used directly as an index into kFocusTo, so it must be 0, 1 or 2, in the order of
// the table.
void MainWindow::OnMeasurePicture(int measure) {
    // By measurement index.
    static constexpr int kFocusTo[] = {id::kMeasureNoneRadio, id::kMeasureHeightRadio,
                                       id::kMeasureSlopeRadio};
    ReadControls();
    MeasureIndex = measure;
    WriteControls();
    if (QWidget* radio = Control(kFocusTo[measure]))
        radio->setFocus(Qt::OtherFocusReason);
}

// Takes the feed from the edit and not from FeedRateText, so the indicator shows what is on screen
// even before the fields have been read.
void MainWindow::PaintSpeedIndicator(QPainter& painter, const QRect& rect) const {
    int v = platform::LeadingInt(ItemText(id::kFeedRate));
    QColor fill;
    const char* label;
    // Each limit belongs to the slower band: 2 is "Steady", 3 to 6 "Normal", 7 to 10 "Fast", and
    // 11 upwards "Very Fast". Zero and negative values fall into "Steady" too.
    if (v <= 2) {
        fill = QColor(255, 255, 0);
        label = "Steady";
    } else if (v <= 6) {
        fill = QColor(0, 255, 0);
        label = "Normal";
    } else if (v <= 10) {
        fill = QColor(255, 128, 0);
        label = "Fast";
    } else {
        fill = QColor(255, 0, 0);
        label = "Very Fast";
    }
    painter.fillRect(rect, fill);
    painter.setFont(platform::ui::SystemFont());
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(label));
}

} // namespace ui
