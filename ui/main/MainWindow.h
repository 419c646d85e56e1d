#pragma once

#include "job/JobLogEntry.h"
#include "job/JobSettings.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "preview/JobCheck.h"
#include "settings/Preset.h"
#include "ui/controls/HyperLink.h"
#include "ui/controls/IconListBox.h"
#include "ui/main/NcDataItem.h"
#include "ui/main/ProgressWindow.h"

#include <QFont>
#include <QIcon>

#include <memory>
#include <optional>

#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

class QPainter;

namespace platform {
class InstanceServer;
class MessageFunction;
} // namespace platform

namespace ui {

// The program's main window (template 102): the job settings as fields,
// exchanged with the controls by ReadControls and WriteControls, and the
// host of every panel. It stays on top of other windows.
class MainWindow : public platform::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 102;
    // The window's user data, by which other programs recognise it.
    static constexpr std::uint32_t kSpoolTag = 0x53504C52;
    static constexpr unsigned kPortWatchTimer = 1;
    static constexpr int kPortWatchPeriod = 1000;
    static constexpr unsigned kModelPromptTimer = 2;
    static constexpr int kModelPromptDelay = 1500;
    // Client width right of the expand anchor. The template's 20
    // pixels include two 3-pixel frame edges; here the window manager
    // draws the frame, so the client gets the rest.
    static constexpr int kExpandMargin = 20 - 2 * 3;
    // A feed text whose leading number is below 1 would send F0 on every
    // cutting move, one above 32 a feed the machines cannot give (plunges
    // included): applying it says so, and Transmit refuses it with this.
    static constexpr char kFeedRateRangeText[] = "Enter a feed rate from 1 to 32 mm/s.";
    static bool IsSendableFeedRate(const std::string& feedRateText);

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Called with every main window once its handlers are declared; a test
    // build of the program sets it to drive the window. Null in the shipped
    // program.
    using CreatedHook = void (*)(MainWindow&);
    static void SetCreatedHook(CreatedHook hook);

    // Fields and members, in declaration order.
    HyperLink WebLink;
    IconListBox NcDataList;
    IconListBox PortList;
    int ShowAllPorts = 1;
    int MeasureIndex = -1;
    std::string InfoText;
    int ViseIndex = -1;
    std::string FeedRateText;
    int CoolantOn = 0;
    int MethodIndex = -1;
    int ModelIndex = -1;
    QFont PresetListFont;
    platform::ui::ImageList PortImages;
    platform::ui::ImageList NcDataImages;
    double RingSize = 0.0;
    double RingDiameter = 0.0;
    int PresetType = -1;
    int Initialized = 0;
    QIcon AppIcon;
    // "ncdata.dat" in the spool folder, set when the window is initialised.
    std::string SpoolFile;
    // The job that the NC data list's item at position holds; nullptr for a
    // position not in the list.
    const NcDataItem* NcDataItemAt(int position) const;

    void ReadControls() { UpdateData(true); }
    void WriteControls() { UpdateData(false); }

    void ApplyExpand();
    void OnModelChanged();
    // The selected preset's name as "material.ini" spells it (its bytes).
    std::string SelectedPresetName() const;
    // The settings on screen as a preset of the family PresetType.
    settings::Preset PresetOfFields() const;
    // Tells the operator that a preset could not be written, and why.
    void ReportPresetWriteFailure(const std::string& presetName);
    // Tells the operator that the built-in presets could not be written back
    // and are listed from memory.
    void ReportBuiltInsUnsaved();

    // Operations of the panels that other parts of the window call, each in
    // its panel's file: ApplyModelLayout and ApplySettingsRules in
    // ModelOptions.cpp, RefillPortList in PortListPanel.cpp, FillPresetList in
    // PresetListPanel.cpp, AddNcFile and OpenNcFile in NcDataPanel.cpp,
    // SendDirectCommand in DirectCommands.cpp.
    void ApplyModelLayout();
    void ApplySettingsRules();
    void RefillPortList();
    void FillPresetList(int presetType);
    // Reads the file and adds its item; true when it added one.
    bool AddNcFile(const std::string& path);
    // Adds the item for bytes read from path (info: the file's status) and
    // selects it; false when it adds none (an empty file).
    bool AddNcItem(const std::string& path, std::string bytes, const struct stat& info);
    // What "Open..." does with each chosen file: its header line into the
    // job fields, then AddNcFile. Also for files dropped on the window and
    // named on the command line. True when an item was added.
    bool OpenNcFile(const std::string& path);
    // NC data files named on the command line: opened as "Open..." opens
    // them, after the spool file, when the window starts.
    std::vector<std::string> FilesToOpen;
    // Reads an NC data file whole; false (with a message for a file over
    // 256 MB, or a spool file of another user) when it is not to be used.
    bool ReadNcFile(const std::string& path, bool spoolFile, std::string& bytes, struct stat& info);
    void SendDirectCommand(const std::string& command);

    // Port list (PortListPanel.cpp): the text of a port's item, and the port
    // table row of the selected item (-1 without a selection).
    static std::string PortItemText(const std::string& model, const std::string& portName);
    int SelectedPortIndex() const;
    // The job settings that the fields hold (the dwell times are the
    // Option dialog's, read at Transmit).
    job::JobSettings FieldSettings() const;

protected:
    void DeclareMessageMap() override;
    void DoDataExchange(platform::ui::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // The steps of OnInitDialog: the stored settings that the first
    // WriteControls shows; the About menu item, the icon and the preset
    // list's font; the lists' images; the port and preset lists, the model
    // rules, then the spool file and the files of the command line; the
    // tab order and the focus on the NC data list.
    void ReadStartSettings();
    void SetUpWindowLooks();
    void SetUpImageLists();
    void FillListsAndLoadNcData();
    void FocusTheJobList();
    void SetUpFeedRatePanel();
    void OnMaterialChosen();
    void OnFeedTextChanged();
    void OnPortWatchTimer();
    void OnModelPromptTimer();
    void OnEditPreset();
    void OnAbout();
    void CancelAllJobs();
    void SaveSettingsOnDestroy();
    void PaintSpeedIndicator(QPainter& painter, const QRect& rect) const;

    // Port list (PortListPanel.cpp).
    void DeclarePortListHandlers();
    void OnShowAllPortsClicked();
    // Machine-model rules (ModelOptions.cpp).
    void ShowOption(int id, bool available);
    // Greys what the model, vise and method do not allow and corrects the
    // fields to it, so that a setting the model forbids never reaches a job;
    // every path that sets coolant, method or measurement ends with it.
    // Nothing for no model. Fields only: callers bracket it.
    void EnforceModelRules();
    // Direct commands (DirectCommands.cpp).
    void DeclareMachineHandlers();
    void OnExternalDeviceClicked();
    void OnSpindleClicked();
    void OnToolChangeClicked();
    // Other programs reach the window through its instance server while it
    // carries the tag (MainWindowLifecycle.cpp).
    void ListenForOtherPrograms();
    // Every request of another program passes here: a close request ends the
    // window without the question of a stray Escape (the other program's
    // operator asked already), and the items a request adds are answered
    // for before their selection raises any question.
    std::intptr_t OnOtherProgramMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam);
    std::unique_ptr<platform::MessageFunction> otherPrograms_;
    std::unique_ptr<platform::InstanceServer> instanceServer_;
    int answeringOtherProgram_ = 0;
    bool closingForOtherProgram_ = false;
    // Closing the window with jobs in the list asks first (default No);
    // true when the window may close.
    bool OperatorDropsWaitingJobs();
    // What other programs hand over: the spool file (with job fields), or
    // an NC data file to open.
    void DeclareHandOverHandlers();
    std::intptr_t OnNcDataArrived(std::uintptr_t what, std::intptr_t fieldsText);
    std::intptr_t OnOpenNcFileRequest(std::intptr_t pathText);

    // Job settings panel (JobSettingsPanel.cpp).
    void DeclareJobSettingsHandlers();
    void OnViseFlat();
    void OnViseCutting();
    void OnViseRotary();
    void OnViseInside();
    void OnVisePicture(int vise);
    void ApplyPresetViseSettings();
    void OnMethodCutting();
    void OnMethodEngraving();
    void OnMethodPicture(int method);
    void OnMeasurePicture(int measure);
    void OnFeedSlider(std::intptr_t control);
    void OnFeedTextCompleted();
    // Preset list (PresetListPanel.cpp).
    void DeclarePresetHandlers();
    void OnPresetSelChange();
    void OnAddPreset();
    void OnDeletePreset();
    void OnSavePreset();
    // NC data list and information (NcDataPanel.cpp).
    void DeclareNcDataHandlers();
    void OnNcDataSelected();
    // Selects an item just added and shows it; while another program waits
    // for its answer, the showing (and any question it raises) comes once
    // the answer has gone.
    void ShowAddedItem(int position);
    // Set while a selected item is shown: the vise command that comes with
    // it is sent only to a selected port, and says nothing without one.
    bool selectingJob_ = false;
    // The job kind of the selected item: the vises it offers, their
    // pictures and the vise command for the machine.
    void SetUpRotaryJob(double ringSize, double ringDiameter);
    void SetUpFlatJob();
    // Shows and enables the vise buttons and pictures of a job's family
    // (rotary: "Rotary" and "Inside"; flat: "Flat" and "Cutting"), hides
    // and disables the others.
    void ShowJobVises(bool rotary);
    // An empty selection: the job's information, ring and vise cleared.
    void ShowNoJob();
    void ShowVisePicture(int control, int bitmap);
    void OnRemoveNcData();
    void OnViewNcData();
    void OnOpenNcFile();
    void OnSaveNcFile();
    void RemoveNcDataItem(int position);
    void EnableTransmitButton();
    // Transmit, Option and Command Transmission (Transmit.cpp).
    void DeclareTransmitHandlers();
    void OnTransmit();
    // The steps of OnTransmit: the vise-related setting into the profile;
    // the checks that refuse a job with a message (port busy, a vise the
    // model lacks, a feed rate it cannot give); the progress window that
    // sends the job; the sent item out of the list; the window hidden
    // until every job has ended.
    void RememberViseSetting();
    bool CanSendJob(int row);
    void StartJobWindow(int row, const std::string& portText, const std::string& jobText,
                        job::JobLogEntry logEntry);
    void RemoveSentItem(int item);
    // The item of the job that runs, kept out of the list until the job has
    // ended: a job that did not run to its end for another reason than the
    // operator's cancel (the port could not be opened, the adapter was
    // unplugged) goes back to its place, and the operator is told.
    struct SentItem {
        int Position = 0;
        std::string Text;
        NcDataItemValue Item;
        std::string PortName;
        std::string DevicePath;
    };
    std::optional<SentItem> sentItem_;
    // The item about to be sent, on the port (name and device) its log entry names.
    void KeepSentItem(int item, const job::JobLogEntry& started);
    void OnJobWindowEnded(const ProgressWindow::JobEnd& end);
    // Said when the window comes back after a job that stopped ("" for none),
    // with the item it came back to.
    std::string jobStoppedText_;
    int comeBackAt_ = 0;
    // The check before the job goes (TransmitCheck.cpp): the item's job
    // against its plate or ring; the job log's entry for the item's job on
    // the port row as it starts; and the question when the check found
    // something, true to send the job (nothing found, or "Yes"). "No"
    // records the refusal in the job log and changes nothing else.
    preview::JobCheck CheckBeforeBuild(const job::JobSettings& settings, int item) const;
    job::JobLogEntry JobLogEntryAtStart(const job::JobSettings& settings, int item, int row);
    bool SendDespiteCheck(const preview::JobCheck& check, job::JobLogEntry entry,
                          std::size_t jobBytes);
    void HideWhileJobRuns();
    // The settings that "7. Transmit" would build the job with now.
    job::JobSettings CurrentJobSettings() const;
    void OnOption();
    void OnTransmitCommand();
    // Set while a job that "7. Transmit" handed over runs (the window
    // hidden): its port is busy, so selecting the next NC data item tells
    // the machine no vise (a refused command would end the application
    // with its job). Cleared when the window comes back after the job.
    bool jobHandedOver_ = false;
    // Every job has ended: the application ends when no NC data waits, else
    // the window comes back with the next item.
    void OnJobsEnded();
    void ComeBackAfterJob();
    // The end of the run after a job: the window was hidden without ending
    // its run, so the dialog's own end, which skips a hidden dialog, is
    // given a window that counts as shown but is never on screen.
    void done(int result) override;
};

} // namespace ui
