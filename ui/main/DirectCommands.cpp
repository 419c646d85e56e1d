// Direct machine commands: the machine control buttons and the one path by
// which every direct command reaches the selected port.

#include "ui/main/MainWindow.h"

#include "job/DirectCommand.h"
#include "platform/ui/Notifications.h"
#include "ui/main/MainWindowIds.h"
#include "ui/main/ProgressWindow.h"

namespace ui {

namespace {
constexpr char kNoPortSelectedText[] =
    "No communication port is found.\r\n\r\nCheck connection to engraver.";
}

void MainWindow::SendDirectCommand(const std::string& command) {
    if (PortList.CurSel() < 0) {
        MessageBox(kNoPortSelectedText, platform::BoxButtons::Ok, platform::BoxIcon::None);
        return;
    }
    // The window is never shown; it deletes itself at the job's end.
    auto* window = new ProgressWindow;
    window->PortIndex = SelectedPortIndex();
    window->JobBuffer = job::MakeDirectCommandBlock(command);
    window->CreateModeless();
}

void MainWindow::DeclareMachineHandlers() {
    using platform::ui::BN_CLICKED;
    OnCommand(id::kExternalDevice, BN_CLICKED, [this] { OnExternalDeviceClicked(); });
    OnCommand(id::kSpindle, BN_CLICKED, [this] { OnSpindleClicked(); });
    OnCommand(id::kToolChange, BN_CLICKED, [this] { OnToolChangeClicked(); });
}

// The push-like check boxes have toggled before their handler runs: the
// pressed state says which command to send.
void MainWindow::OnExternalDeviceClicked() {
    SendDirectCommand(IsButtonChecked(id::kExternalDevice) ? job::kExternalDeviceOn
                                                           : job::kExternalDeviceOff);
}

void MainWindow::OnSpindleClicked() {
    SendDirectCommand(IsButtonChecked(id::kSpindle) ? job::kSpindleOn : job::kSpindleOff);
}

void MainWindow::OnToolChangeClicked() { SendDirectCommand(job::kToolChange); }

} // namespace ui
