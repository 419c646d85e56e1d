#include "ui/main/MainWindow.h"

#include "platform/MessageFunction.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/WindowMessages.h"
#include "platform/instance/InstanceServer.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/StaticControl.h"
#include "settings/ProfileKeys.h"
#include "settings/SaveFailure.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/main/MainWindowIds.h"
#include "ui/main/NcDataActions.h"

#include <QComboBox>
#include <QListWidget>

#include <vector>

namespace ui {

using namespace platform::ui;

namespace {
MainWindow::CreatedHook createdHook = nullptr;

// The operator's way through the window with the Tab key: the left column
// (model, presets), the numbered steps 1. to 5. (a radio button stands for
// its group), the port, the NC data with its buttons, "7. Transmit", then
// the right-hand column. The Tab key passes over the entries that cannot be
// seen (the material list and the "Open...", "Save as..." and "Remove"
// buttons below the visible area, the right-hand column while the window is
// narrowed); those buttons work from the NC data list's context menu and
// their shortcuts.
const std::vector<int> kTabOrder = {
    id::kModelList,
    id::kPresetList,
    id::kAddPreset,
    id::kDeletePreset,
    id::kSavePreset,
    id::kEditPreset,
    id::kViseFlatRadio,
    id::kCoolantCheck,
    id::kMethodEngravingRadio,
    id::kMeasureNoneRadio,
    id::kFeedRate,
    id::kFeedSlider,
    id::kMaterialList,
    id::kPortList,
    id::kNcDataList,
    id::kView,
    id::kOpen,
    id::kSaveAs,
    id::kRemove,
    id::kTransmit,
    id::kExpandButton,
    id::kExternalDevice,
    id::kSpindle,
    id::kToolChange,
    id::kOption,
    id::kTransmitCommand,
    id::kClose,
};

} // namespace

MainWindow::MainWindow(QWidget* parent) : Dialog(kTemplateId, parent) {
    AppIcon = ApplicationIcon();
}

MainWindow::~MainWindow() { DestroyWindow(); }

void MainWindow::DeclareMessageMap() {
    OnMessage(WM_SYSCOMMAND, [this](std::uintptr_t command, std::intptr_t) -> std::intptr_t {
        if ((command & 0xFFF0u) == IDM_ABOUTBOX)
            OnAbout();
        return 0;
    });
    OnMessage(WM_TIMER, [this](std::uintptr_t timer, std::intptr_t) -> std::intptr_t {
        if (timer == kPortWatchTimer)
            OnPortWatchTimer();
        else if (timer == kModelPromptTimer)
            OnModelPromptTimer();
        return 0;
    });
    OnMessage(WM_DESTROY, [this](std::uintptr_t, std::intptr_t) -> std::intptr_t {
        SaveSettingsOnDestroy();
        return 0;
    });
    OnCommand(id::kModelList, CBN_SELENDOK, [this] { OnModelChanged(); });
    OnCommand(id::kMaterialList, CBN_SELENDOK, [this] { OnMaterialChosen(); });
    OnCommand(id::kFeedRate, EN_CHANGE, [this] { OnFeedTextChanged(); });
    OnCommand(id::kExpandButton, BN_CLICKED, [this] { ApplyExpand(); });
    OnCommand(id::kEditPreset, BN_CLICKED, [this] { OnEditPreset(); });
    DeclarePortListHandlers();
    DeclareMachineHandlers();
    DeclareJobSettingsHandlers();
    DeclarePresetHandlers();
    DeclareNcDataHandlers();
    DeclareTransmitHandlers();
    DeclareHandOverHandlers();
    if (createdHook)
        createdHook(*this);
}

void MainWindow::SetCreatedHook(CreatedHook hook) { createdHook = hook; }

void MainWindow::DoDataExchange(DataExchange& dx) {
    dx.Control(id::kWebLink, WebLink);
    dx.Control(id::kNcDataList, NcDataList);
    dx.Control(id::kPortList, PortList);
    dx.Check(id::kShowAllPortsCheck, ShowAllPorts);
    dx.Radio(id::kMeasureNoneRadio, MeasureIndex);
    dx.Text(id::kInfo, InfoText);
    dx.Radio(id::kViseFlatRadio, ViseIndex);
    dx.Text(id::kFeedRate, FeedRateText);
    dx.Check(id::kCoolantCheck, CoolantOn);
    dx.Radio(id::kMethodEngravingRadio, MethodIndex);
    dx.ComboIndex(id::kModelList, ModelIndex);
}

// Each step relies on those before it: the stored settings come before the
// first WriteControls shows them, the lists and the model rules before the
// first NC data item is selected.
bool MainWindow::OnInitDialog() {
    ReadStartSettings();
    // The first WriteControls, which also attaches the members to their
    // controls: the model combo shows the stored model from here on.
    Dialog::OnInitDialog();
    SetUpWindowLooks();
    // The link opens the address it shows.
    WebLink.SetTarget(ItemText(id::kWebLink));
    // Other programs find the window by its tag.
    SetUserData(kSpoolTag);
    SetUpFeedRatePanel();
    SetUpImageLists();
    SpoolFile = platform::JoinPath(platform::SpoolDirectory(), "ncdata.dat");
    FillListsAndLoadNcData();
    SetTimer(kPortWatchTimer, kPortWatchPeriod);
    CheckButton(id::kExpandButton, settings::ReadInt(settings::kExpand));
    ApplyExpand();
    // The NC data list's context menu, shortcuts and file drops.
    new NcDataActions(*this);
    // The vise buttons and the preset list, which send no vise command
    // while the window starts, send theirs from here on.
    Initialized = 1;
    FocusTheJobList();
    // Other programs reach the window only now: a notice or a close request
    // handled while it was still starting (a start-up message box open)
    // would be overtaken by the rest of its start-up.
    ListenForOtherPrograms();
    // False: the focus is set already.
    return false;
}

void MainWindow::FocusTheJobList() {
    // The focus starts on the job, not in the feed rate edit, where one
    // stray key would replace the feed.
    SetTabOrder(kTabOrder);
    if (QWidget* jobs = Control(id::kNcDataList))
        jobs->setFocus(Qt::OtherFocusReason);
}

void MainWindow::ReadStartSettings() {
    ShowAllPorts = settings::ReadInt(settings::kShowAllPorts);
    ModelIndex = settings::ReadInt(settings::kMachineType);
    // Without a stored model the operator is asked to choose one.
    if (ModelIndex == -1)
        SetTimer(kModelPromptTimer, kModelPromptDelay);
}

void MainWindow::SetUpWindowLooks() {
    std::string about = platform::LoadString(101);
    if (!about.empty())
        AppendSystemMenuItem(IDM_ABOUTBOX, about);
    setWindowIcon(AppIcon);
    // The preset list has a font of its own, 12 pixels high.
    PresetListFont = FontWithCellHeight(StockDefaultGuiFont(), 12);
    if (QWidget* presets = Control(id::kPresetList)) {
        presets->setFont(PresetListFont);
        presets->update();
    }
}

void MainWindow::SetUpImageLists() {
    // 32-pixel images, white transparent.
    PortImages = ImageList::FromBitmap(135, 32);
    NcDataImages = ImageList::FromBitmap(136, 32);
    PortList.SetImageList(&PortImages);
    NcDataList.SetImageList(&NcDataImages);
}

void MainWindow::FillListsAndLoadNcData() {
    RefillPortList();
    FillPresetList(-1);
    ApplyModelLayout();
    ApplySettingsRules();
    AddNcFile(SpoolFile);
    for (const std::string& path : FilesToOpen)
        OpenNcFile(path);
}

void MainWindow::ApplyExpand() {
    int state = IsButtonChecked(id::kExpandButton);
    // Only how the next start opens the window: a failed write is not worth
    // a message on every click, and the window expands all the same.
    static_cast<void>(settings::WriteInt(settings::kExpand, state));
    QRect anchor = ControlRect(state ? id::kClose : id::kExpandButton);
    SetItemText(id::kExpandButton, state ? "<<" : ">>");
    int width = anchor.x() + anchor.width() + kExpandMargin;
    setFixedSize(width, height());
}

void MainWindow::OnModelChanged() {
    ReadControls();
    if (auto* models = ControlAs<QComboBox>(id::kModelList))
        ModelIndex = models->currentIndex();
    if (!settings::WriteInt(settings::kMachineType, ModelIndex))
        MessageBox(settings::SaveFailureText("the machine model"), platform::BoxButtons::Ok,
                   platform::BoxIcon::Warning);
    WriteControls();
    ApplyModelLayout();
    ApplySettingsRules();
    // The rules enable the coolant for a model that has it; with the method
    // "Engraving" it stays cleared and disabled, as the method says.
    if (MethodIndex == 0)
        OnMethodEngraving();
    RefillPortList();
}

void MainWindow::OnModelPromptTimer() {
    KillTimer(kModelPromptTimer);
    MessageBox("Select 'Machine Model' first.", platform::BoxButtons::Ok,
               platform::BoxIcon::Warning);
    if (auto* models = ControlAs<QComboBox>(id::kModelList))
        models->showPopup();
}

void MainWindow::OnEditPreset() {
    // The editing buttons stay once shown.
    ShowItem(id::kAddPreset, true);
    ShowItem(id::kDeletePreset, true);
    ShowItem(id::kSavePreset, true);
    ShowItem(id::kEditPreset, false);
}

void MainWindow::OnAbout() {
    AboutDialog about(this);
    about.DoModal();
}

void MainWindow::OnOK() {
    // Enter in the window (the feed rate edit, a check box) keeps the window
    // open: ending it here would skip the cancel path that stops running jobs.
}

void MainWindow::OnCancel() {
    // A stray Escape must not drop the jobs waiting in the list.
    if (!closingForOtherProgram_ && !OperatorDropsWaitingJobs())
        return;
    CancelAllJobs();
    EndDialog(static_cast<int>(platform::IDCANCEL));
}

void MainWindow::SaveSettingsOnDestroy() {
    ReadControls();
    std::vector<platform::ProfileEntry> entries{
        settings::IntEntry(settings::kShowAllPorts, ShowAllPorts)};
    auto* presets = ControlAs<QListWidget>(id::kPresetList);
    // The preset's name as the file spells it, so the next start finds it.
    if (presets && presets->count() > 0 && presets->currentRow() > 0 && PresetType != -1)
        entries.push_back(
            settings::TextEntry(settings::LastMaterialKey(PresetType), SelectedPresetName()));
    if (!settings::WriteEntries(entries))
        MessageBox(settings::SaveFailureText("the window's settings"), platform::BoxButtons::Ok,
                   platform::BoxIcon::Warning);
}

} // namespace ui
