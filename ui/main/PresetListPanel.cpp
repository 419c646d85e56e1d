// The preset list 1040: the presets of "material.ini" for the family of the
// loaded NC data (all of them before any), separators after the built-in
// groups, the remembered selection per family, and adding, deleting and
// saving presets.

#include "ui/main/MainWindow.h"

#include "job/ViseRules.h"
#include "platform/FileText.h"
#include "platform/LeadingNumber.h"
#include "platform/PrivateProfile.h"
#include "platform/StringTable.h"
#include "platform/WindowMessages.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/TextConversion.h"
#include "settings/BuiltInPresets.h"
#include "settings/Preset.h"
#include "settings/PresetStore.h"
#include "settings/ProfileKeys.h"
#include "settings/SaveFailure.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/main/MainWindowIds.h"

#include <QListWidget>
#include <QSlider>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ui {

using platform::ui::ToQString;
using platform::ui::ToStdString;

namespace {

constexpr char kSeparatorText[] = "-----------------------"; // 23 hyphens
constexpr int kPresetData = 0;
constexpr int kSeparatorData = -1;
// Each item keeps its name as the file spells it (bytes, perhaps of an
// 8-bit code page) beside the decoded text it shows: every lookup, save and
// delete goes to the section with those bytes, never to the shown text
// encoded again.
constexpr int kPresetNameRole = Qt::UserRole + 1;

settings::PresetStore MaterialStore() {
    settings::PresetStore store;
    store.SetFile(settings::kPresetFileName);
    return store;
}

void AddPresetItem(QListWidget& list, const std::string& name, int data) {
    auto* item = new QListWidgetItem(ToQString(platform::DecodeFileText(name)));
    // The narrow list cuts long names: the whole name is its tooltip (and
    // the list scrolls sideways to it).
    if (data == kPresetData)
        item->setToolTip(item->text());
    item->setData(Qt::UserRole, data);
    item->setData(kPresetNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    list.addItem(item);
}

// An item put into the list by other code than the filler has no stored
// name: its text is the name then.
std::string PresetNameOf(const QListWidgetItem& item) {
    QVariant name = item.data(kPresetNameRole);
    return name.isValid() ? name.toByteArray().toStdString() : ToStdString(item.text());
}

// Item data of the current selection; the separator's -1 also when nothing
// is selected, as the list box reports it.
int SelectedItemData(const QListWidget& list) {
    const QListWidgetItem* item = list.currentItem();
    return item && list.currentRow() >= 0 ? item->data(Qt::UserRole).toInt() : kSeparatorData;
}

bool BeginsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(text[i]);
        unsigned char b = static_cast<unsigned char>(prefix[i]);
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// The list box's select-string search started after item 0: the first item
// that begins with name, from the second item to the last, then the first.
int FindByPrefix(const QListWidget& list, const std::string& name) {
    const int count = list.count();
    for (int step = 1; step <= count; ++step) {
        int row = step % count;
        if (BeginsWithIgnoringCase(PresetNameOf(*list.item(row)), name))
            return row;
    }
    return -1;
}

// The question about a preset (string stringId, its "%s" the name as the
// list shows it), answered Yes.
bool OperatorSaysYes(unsigned stringId, const char* caption, const std::string& presetName) {
    platform::MessageBoxRequest request;
    request.Text = platform::FormatString(platform::LoadString(stringId),
                                          platform::DecodeFileText(presetName));
    request.Caption = caption;
    request.Buttons = platform::BoxButtons::YesNo;
    request.Icon = platform::BoxIcon::None;
    return platform::ShowMessageBox(request) == platform::kIdYes;
}

// The presets of the family (type, -1 for all) into the list, a separator
// after each group's end; the number of presets. Nothing is selected. A file
// without presets, or without one of the family, gets the built-ins back;
// when they cannot be written (a full disk, a read-only folder) they are
// listed from memory and reportUnsaved() tells the operator, so the list is
// never left empty without a word.
int FillPresetItems(QListWidget& list, int type, const std::function<void()>& reportUnsaved) {
    settings::PresetStore store = MaterialStore();
    std::vector<std::string> names;
    store.ListSections(names);
    auto restoreBuiltIns = [&] {
        if (settings::WriteBuiltInPresets()) {
            names.clear();
            store.ListSections(names);
            return;
        }
        reportUnsaved();
        for (const settings::BuiltInPreset& preset : settings::kBuiltInPresets)
            if (std::find(names.begin(), names.end(), preset.Name) == names.end())
                names.push_back(preset.Name);
    };
    auto fill = [&] {
        list.clear();
        int count = 0;
        for (const std::string& name : names) {
            if (type != -1 && settings::PresetInt(store, name, settings::kPresetType) != type)
                continue;
            AddPresetItem(list, name, kPresetData);
            ++count;
            if (settings::IsBuiltInGroupEnd(name))
                AddPresetItem(list, kSeparatorText, kSeparatorData);
        }
        return count;
    };
    if (names.empty())
        restoreBuiltIns();
    int count = fill();
    if (count == 0) {
        restoreBuiltIns();
        count = fill();
    }
    return count;
}

// The row of the preset that the file names name; -1 when there is none.
int RowOfPreset(const QListWidget& list, const std::string& name) {
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->data(Qt::UserRole).toInt() == kPresetData &&
            PresetNameOf(*list.item(row)) == name)
            return row;
    return -1;
}

} // namespace

void MainWindow::DeclarePresetHandlers() {
    using platform::ui::BN_CLICKED;
    OnCommand(id::kPresetList, platform::ui::LBN_SELCHANGE, [this] { OnPresetSelChange(); });
    OnCommand(id::kAddPreset, BN_CLICKED, [this] { OnAddPreset(); });
    OnCommand(id::kDeletePreset, BN_CLICKED, [this] { OnDeletePreset(); });
    OnCommand(id::kSavePreset, BN_CLICKED, [this] { OnSavePreset(); });
}

void MainWindow::FillPresetList(int type) {
    auto* list = ControlAs<QListWidget>(id::kPresetList);
    if (!list)
        return;
    const int count = FillPresetItems(*list, type, [this] { ReportBuiltInsUnsaved(); });
    if (count == 0)
        return;
    // The remembered preset of the family, else the first item.
    std::string remembered = settings::ReadText(settings::LastMaterialKey(PresetType));
    int row = remembered.empty() ? -1 : FindByPrefix(*list, remembered);
    list->setCurrentRow(row < 0 ? 0 : row);
    OnPresetSelChange();
}

void MainWindow::OnPresetSelChange() {
    ReadControls();
    auto* list = ControlAs<QListWidget>(id::kPresetList);
    if (!list || SelectedItemData(*list) == kSeparatorData)
        return;
    const int previousVise = ViseIndex;
    settings::PresetStore store = MaterialStore();
    const std::string preset = SelectedPresetName();
    ViseIndex = settings::PresetInt(store, preset, settings::kPresetVise);
    char feed[32];
    std::snprintf(feed, sizeof feed, "%dmm/s",
                  settings::PresetInt(store, preset, settings::kPresetSpeed));
    FeedRateText = feed;
    CoolantOn = settings::PresetInt(store, preset, settings::kPresetCoolant);
    MethodIndex = settings::PresetInt(store, preset, settings::kPresetSpindle);
    WriteControls();
    ApplySettingsRules();
    if (MethodIndex != 0)
        OnMethodCutting();
    else
        OnMethodEngraving();
    if (auto* slider = ControlAs<QSlider>(id::kFeedSlider))
        slider->setValue(platform::LeadingInt(FeedRateText));
    if (QWidget* indicator = Control(id::kSpeedIndicator))
        indicator->update();
    if (!IsSendableFeedRate(FeedRateText))
        MessageBox(kFeedRateRangeText, platform::BoxButtons::Ok, platform::BoxIcon::Warning);
    // The vise of a job being shown goes only to a selected port: on a first
    // start the operator is asked for the model, not told about the port.
    const bool portForJob = !selectingJob_ || PortList.CurSel() >= 0;
    if (Initialized == 1 && ViseIndex != previousVise && !jobHandedOver_ && portForJob) {
        // Applying a preset tells both flat vises as "!VA;".
        SendDirectCommand(job::ViseCommandFor(ViseIndex));
    }
}

void MainWindow::OnAddPreset() {
    ReadControls();
    InputDialog input;
    input.Title = "Add new preset";
    input.Prompt = platform::LoadString(108);
    if (input.DoModal() != static_cast<int>(platform::IDOK))
        return;
    const std::string& name = input.InputText;
    // "material.ini" holds a section name only as a line of its own between
    // brackets, read back without the blanks around it: refuse, before
    // writing anything, a name that would not come back as typed.
    if (!platform::IsStorableSectionName(name)) {
        MessageBox("The preset name \"" + name +
                       "\" cannot be stored.\r\n\r\nA preset name must not be empty, begin or end "
                       "with a blank, or contain \"]\".",
                   platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        return;
    }
    // The six keys in one write: a failed write leaves no half preset.
    if (!MaterialStore().SetInts(name, settings::AllKeyValues(PresetOfFields()))) {
        ReportPresetWriteFailure(name);
        return;
    }
    // The new preset holds the settings on screen: it is selected and
    // nothing is applied, so they stay as they are.
    auto* list = ControlAs<QListWidget>(id::kPresetList);
    if (!list)
        return;
    FillPresetItems(*list, PresetType, [this] { ReportBuiltInsUnsaved(); });
    list->setCurrentRow(RowOfPreset(*list, name));
}

void MainWindow::OnDeletePreset() {
    auto* list = ControlAs<QListWidget>(id::kPresetList);
    if (!list || SelectedItemData(*list) == kSeparatorData)
        return;
    const std::string preset = SelectedPresetName();
    if (!OperatorSaysYes(109, "Delete", preset))
        return;
    if (!MaterialStore().DeleteSection(preset)) {
        ReportPresetWriteFailure(preset);
        return;
    }
    FillPresetList(PresetType);
}

void MainWindow::OnSavePreset() {
    ReadControls();
    auto* list = ControlAs<QListWidget>(id::kPresetList);
    if (!list || SelectedItemData(*list) == kSeparatorData)
        return;
    const std::string preset = SelectedPresetName();
    if (!OperatorSaysYes(110, "Save changes", preset))
        return;
    if (!MaterialStore().SetInts(preset, settings::SettingKeyValues(PresetOfFields())))
        ReportPresetWriteFailure(preset);
}

settings::Preset MainWindow::PresetOfFields() const {
    settings::Preset preset;
    preset.Type = PresetType;
    preset.Speed = platform::LeadingInt(FeedRateText);
    preset.Measure = MeasureIndex;
    preset.Vise = ViseIndex;
    preset.Spindle = MethodIndex;
    preset.Coolant = CoolantOn;
    return preset;
}

std::string MainWindow::SelectedPresetName() const {
    auto* presets = ControlAs<QListWidget>(id::kPresetList);
    if (!presets || !presets->currentItem())
        return {};
    return PresetNameOf(*presets->currentItem());
}

void MainWindow::ReportBuiltInsUnsaved() {
    MessageBox(settings::SaveFailureText("the built-in presets"), platform::BoxButtons::Ok,
               platform::BoxIcon::Warning);
}

void MainWindow::ReportPresetWriteFailure(const std::string& presetName) {
    MessageBox(
        settings::SaveFailureText("the preset \"" + platform::DecodeFileText(presetName) + "\""),
        platform::BoxButtons::Ok, platform::BoxIcon::Warning);
}

} // namespace ui
