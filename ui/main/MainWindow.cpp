#include "ui/main/MainWindow.h"

#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/WindowMessages.h"
#include "platform/instance/InstanceServer.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/StaticControl.h"
#include "settings/ProfileKeys.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/main/MainWindowIds.h"
#include "ui/main/NcDataActions.h"

#include <QComboBox>
#include <QListWidget>

namespace ui {

using namespace platform::ui;

namespace {
MainWindow::CreatedHook createdHook = nullptr;
}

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

void MainWindow::SetCreatedHook(CreatedHook hook) {
    createdHook = hook;
}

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
    ListenForOtherPrograms();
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
    // True: the first control with a tab stop gets the focus.
    return true;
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
    settings::WriteInt(settings::kExpand, state);
    QRect anchor = ControlRect(state ? id::kClose : id::kExpandButton);
    SetItemText(id::kExpandButton, state ? "<<" : ">>");
    int width = anchor.x() + anchor.width() + kExpandMargin;
    setFixedSize(width, height());
}

void MainWindow::OnModelChanged() {
    ReadControls();
    if (auto* models = ControlAs<QComboBox>(id::kModelList))
        ModelIndex = models->currentIndex();
    settings::WriteInt(settings::kMachineType, ModelIndex);
    WriteControls();
    ApplyModelLayout();
    ApplySettingsRules();
    RefillPortList();
}

std::string MainWindow::SelectedPresetName() const {
    auto* presets = ControlAs<QListWidget>(id::kPresetList);
    if (!presets || !presets->currentItem())
        return {};
    return presets->currentItem()->text().toStdString();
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
    CancelAllJobs();
    EndDialog(static_cast<int>(platform::IDCANCEL));
}

void MainWindow::SaveSettingsOnDestroy() {
    ReadControls();
    settings::WriteInt(settings::kShowAllPorts, ShowAllPorts);
    auto* presets = ControlAs<QListWidget>(id::kPresetList);
    if (presets && presets->count() > 0 && presets->currentRow() > 0 && PresetType != -1)
        settings::WriteText(settings::LastMaterialKey(PresetType),
                            presets->currentItem()->text().toStdString());
}

} // namespace ui
