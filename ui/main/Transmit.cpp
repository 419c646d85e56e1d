// "7. Transmit", which hands the selected NC data to the machine as one job
// and puts the application into its last phase, and the two dialogs of the
// right-hand column: "Option..." and "Transmit Command...".

#include "ui/main/MainWindow.h"

#include "job/BuildJob.h"
#include "job/ModelRules.h"
#include "job/ViseRules.h"
#include "nc/NcModalState.h"
#include "platform/GlobalBlock.h"
#include "platform/StringTable.h"
#include "platform/WindowMessages.h"
#include "platform/instance/InstanceServer.h"
#include "platform/serial/PortEnumeration.h"
#include "platform/ui/Notifications.h"
#include "preview/JobCheck.h"
#include "serial/PortTable.h"
#include "settings/ProfileKeys.h"
#include "settings/SaveFailure.h"
#include "ui/dialogs/CommandDialog.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/main/ExitAfterTransmit.h"
#include "ui/main/MainWindowIds.h"
#include "ui/main/ProgressWindow.h"

#include <QPointer>

#include <algorithm>
#include <string>
#include <utility>

namespace ui {

namespace {

constexpr char kNoPort[] = "No communication port is found.\r\n\r\nCheck connection to engraver.";

// The hidden machine combo of the Option dialog has five entries; a stored
// model it cannot show passes through unchanged.
constexpr int kOptionMachineEntries = 5;

// What happened to a job that did not run to its end, and how much of it
// the machine got: "The job stopped at 48 %: the port COM3 (/dev/ttyUSB0)
// went away."
std::string JobStoppedText(const std::string& portName, const std::string& devicePath,
                           const ProgressWindow::JobEnd& end) {
    const std::string port = "the port " + portName + " (" + devicePath + ")";
    std::string text;
    if (!end.Started)
        text = "The job was not sent: " + port + " was busy with another job.";
    else if (!platform::IsPresentAs(portName, devicePath))
        text =
            "The job stopped at " + std::to_string(end.PercentSent) + " %: " + port + " went away.";
    else
        text = "The job stopped at " + std::to_string(end.PercentSent) + " %: " + port +
               " could not be used.";
    text += "\r\n\r\nThe job is back in the list at its place.";
    if (end.Started && end.PercentSent > 0)
        text += " \"7. Transmit\" sends it again from its beginning: check the work piece first.";
    return text;
}

} // namespace

void MainWindow::DeclareTransmitHandlers() {
    using platform::ui::BN_CLICKED;
    OnCommand(id::kTransmit, BN_CLICKED, [this] { OnTransmit(); });
    OnCommand(id::kOption, BN_CLICKED, [this] { OnOption(); });
    OnCommand(id::kTransmitCommand, BN_CLICKED, [this] { OnTransmitCommand(); });
    OnMessage(platform::WM_JOBS_ENDED, [this](std::uintptr_t, std::intptr_t) -> std::intptr_t {
        OnJobsEnded();
        return 1;
    });
}

job::JobSettings MainWindow::CurrentJobSettings() const {
    job::JobSettings settings = FieldSettings();
    if (CoolantOn == 1) {
        settings.DwellOnText = settings::ReadText(settings::kDwellAfterCoolantOn);
        settings.DwellOffText = settings::ReadText(settings::kDwellAfterCoolantOff);
    }
    return settings;
}

void MainWindow::OnTransmit() {
    ReadControls();
    RememberViseSetting();
    const int port = PortList.CurSel();
    if (port < 0) {
        MessageBox(kNoPort, platform::BoxButtons::Ok, platform::BoxIcon::None);
        return;
    }
    const int item = NcDataList.CurSel();
    if (item < 0)
        return;
    const int row = static_cast<int>(PortList.GetItemUserData(port));
    if (!CanSendJob(row))
        return;
    const job::JobSettings settings = CurrentJobSettings();
    // Checked as the View dialog shows it, from the interpreter's modes
    // before the build moves them; "No" puts them back.
    const nc::NcModal modesBefore = nc::NcModalState();
    const preview::JobCheck check = CheckBeforeBuild(settings, item);
    const NcDataItem* ncData = NcDataItemAt(item);
    job::BuildResult built = ncData ? job::BuildJob(settings, ncData->NcText.data(),
                                                    ncData->NcText.size(), ncData->FirstLine)
                                    : job::BuildJob(settings, "", 0);
    if (!built.Ok) {
        // Nothing may be sent: say why; the window stays as it is.
        MessageBox(built.Error, platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        return;
    }
    job::JobLogEntry logEntry = JobLogEntryAtStart(settings, item, row);
    if (!SendDespiteCheck(check, logEntry, built.Text.size())) {
        nc::NcModalState() = modesBefore;
        return;
    }
    KeepSentItem(item, logEntry);
    StartJobWindow(row, PortList.ItemText(port), built.Text, std::move(logEntry));
    RemoveSentItem(item);
    HideWhileJobRuns();
}

void MainWindow::KeepSentItem(int item, const job::JobLogEntry& started) {
    SentItem sent;
    sent.Position = item;
    sent.Text = NcDataList.ItemText(item);
    if (const NcDataItemValue* value = NcDataList.ItemValue<NcDataItemValue>(item))
        sent.Item = *value;
    sent.PortName = started.Port;
    sent.DevicePath = started.Device;
    sentItem_ = std::move(sent);
}

void MainWindow::OnJobWindowEnded(const ProgressWindow::JobEnd& end) {
    if (!sentItem_)
        return;
    SentItem sent = std::move(*sentItem_);
    sentItem_.reset();
    const bool putBack = !end.Completed && !end.CancelledByOperator && !HasEnded();
    const int at = putBack ? NcDataList.InsertItem(sent.Position, sent.Text, -1) : -1;
    if (at < 0)
        return;
    if (sent.Item)
        NcDataList.SetItemValue(at, std::move(sent.Item));
    EnableTransmitButton();
    comeBackAt_ = at;
    jobStoppedText_ = JobStoppedText(sent.PortName, sent.DevicePath, end);
}

void MainWindow::RememberViseSetting() {
    // Written first, whatever follows: the ring vise of a rotary job, the
    // surface measurement of a flat one. Only the next job's preselection
    // comes from these; the job sent now takes the window's own values, so
    // a failed write (a full disk) must not hold it up with a message.
    if (const std::optional<std::int32_t> ringMode = job::RingModeOf(ViseIndex))
        static_cast<void>(settings::WriteInt(settings::kRingMode, *ringMode));
    else
        static_cast<void>(settings::WriteInt(settings::kSlope, MeasureIndex));
}

bool MainWindow::CanSendJob(int row) {
    // A port still busy with an earlier command would refuse the job, and
    // with the application's last phase begun that refusal would end the
    // application with nothing sent and the item gone: say so here instead,
    // and keep the window and the item for another try.
    serial::PortTable& table = serial::GetPortTable();
    if (table.IsBusy(row)) {
        MessageBox(ProgressWindow::BusyPortText(table.GetPortName(row)), platform::BoxButtons::Ok,
                   platform::BoxIcon::Warning);
        return false;
    }
    // NC data of the other family shows the vises of its own, also those
    // the model lacks (greyed): such a job is refused, not sent.
    if (!job::HasVise(ModelIndex, ViseIndex)) {
        MessageBox(job::NoViseText(ModelIndex, ViseIndex), platform::BoxButtons::Ok,
                   platform::BoxIcon::Warning);
        return false;
    }
    // The edit is the master: a feed it cannot give is refused, not sent.
    if (!IsSendableFeedRate(FeedRateText)) {
        MessageBox(kFeedRateRangeText, platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        return false;
    }
    return true;
}

void MainWindow::StartJobWindow(int row, const std::string& portText, const std::string& jobText,
                                job::JobLogEntry logEntry) {
    auto* progress = new ProgressWindow;
    progress->PortIndex = row;
    progress->LogEntry = std::move(logEntry);
    // The job block holds the job text and no terminating zero.
    platform::GlobalBlock block(jobText.size());
    std::copy(jobText.begin(), jobText.end(), block.Data());
    progress->JobBuffer = std::move(block);
    progress->TitleText = platform::FormatString(platform::LoadString(105), portText);
    progress->Ended = [window = QPointer<MainWindow>(this)](const ProgressWindow::JobEnd& end) {
        if (window)
            window->OnJobWindowEnded(end);
    };
    // The application ends with this job, unless NC data waits in the list
    // when it ends.
    jobHandedOver_ = true;
    SetExitAfterTransmit(true);
    // The progress window starts the transmission as it is created.
    progress->CreateModeless();
    progress->show();
    progress->update();
}

void MainWindow::RemoveSentItem(int item) {
    // The sent item leaves the list (its job stays in sentItem_ until the
    // job has ended); the next one, if any, is shown.
    NcDataList.RemoveItem(item);
    NcDataList.SetCurSel(-1);
    if (NcDataList.Count() > 0) {
        NcDataList.SetCurSel(0);
        OnNcDataSelected();
    }
    EnableTransmitButton();
}

void MainWindow::HideWhileJobRuns() {
    // Hidden, not ended. A dialog's own hide would also end its modal run,
    // and with it the application and the job it just started; the window's
    // plain hide keeps the run going until the job has ended.
    KillTimer(kPortWatchTimer);
    QWidget::setVisible(false);
}

void MainWindow::OnJobsEnded() {
    if (NcDataList.Count() > 0) {
        ComeBackAfterJob();
        return;
    }
    // Nothing waits: the application ends, as it always did after a job.
    // From here on nothing more is taken from other programs, so no job is
    // handed to a window that is ending.
    if (instanceServer_)
        instanceServer_->StopListening();
    EndDialog(0);
}

void MainWindow::ComeBackAfterJob() {
    // Jobs handed over while the last one ran wait in the list: the window
    // is shown again (none of the start-up is repeated), and the next job
    // needs "7. Transmit" as the first did.
    SetExitAfterTransmit(false);
    jobHandedOver_ = false;
    // Each job of the run is read as the first job of a run is: the
    // interpreter's modes and last position that the job just sent left
    // behind would otherwise move the next job's extents, and so its
    // prologue, away from what the same NC data gives at a fresh start.
    nc::NcModalState() = nc::NcModal{};
    QWidget::setVisible(true);
    activateWindow();
    // A job that stopped is back in the list: the operator learns first what
    // happened to it.
    const std::string stopped = std::exchange(jobStoppedText_, std::string());
    if (!stopped.empty())
        MessageBox(stopped, platform::BoxButtons::Ok, platform::BoxIcon::Warning);
    // The ports may have changed while the job ran (an unplugged one is gone
    // before an item would tell it its vise).
    OnPortWatchTimer();
    // The port is free again: selecting the next item (or the job that came
    // back) tells the machine its vise, as when an item arrives with the
    // window shown.
    NcDataList.SetCurSel(std::min(std::exchange(comeBackAt_, 0), NcDataList.Count() - 1));
    // The job that came back was set up on the machine already: its vise is
    // not told again (to a port that may still refuse it).
    jobHandedOver_ = !stopped.empty();
    OnNcDataSelected();
    jobHandedOver_ = false;
    EnableTransmitButton();
    SetTimer(kPortWatchTimer, kPortWatchPeriod);
}

void MainWindow::done(int result) {
    if (jobHandedOver_ && isHidden()) {
        setAttribute(Qt::WA_DontShowOnScreen, true);
        QWidget::setVisible(true);
    }
    Dialog::done(result);
}

void MainWindow::OnOption() {
    ReadControls();
    OptionDialog option(this);
    option.DwellOff = settings::ReadDwell(settings::kDwellAfterCoolantOff);
    option.DwellOn = settings::ReadDwell(settings::kDwellAfterCoolantOn);
    const int storedModel = settings::ReadInt(settings::kMachineType);
    option.Machine = storedModel;
    if (option.DoModal() != static_cast<int>(platform::IDOK))
        return;
    // The combo cannot show models 5 and 6 (nor a value that is no model);
    // writing its empty selection back would forget the operator's choice.
    const bool shown = storedModel >= 0 && storedModel < kOptionMachineEntries;
    // The three values in one write: all of them are saved or none is.
    if (!settings::WriteEntries(
            {settings::DwellEntry(settings::kDwellAfterCoolantOff, option.DwellOff),
             settings::DwellEntry(settings::kDwellAfterCoolantOn, option.DwellOn),
             settings::IntEntry(settings::kMachineType, shown ? option.Machine : storedModel)}))
        MessageBox(settings::SaveFailureText("the options"), platform::BoxButtons::Ok,
                   platform::BoxIcon::Warning);
    WriteControls();
}

void MainWindow::OnTransmitCommand() {
    const int port = PortList.CurSel();
    if (port < 0) {
        MessageBox(kNoPort, platform::BoxButtons::Ok, platform::BoxIcon::None);
        return;
    }
    CommandDialog command(this);
    command.PortIndex = static_cast<int>(PortList.GetItemUserData(port));
    command.PortLabel = PortList.ItemText(port);
    command.DoModal();
}

} // namespace ui
