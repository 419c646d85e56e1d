#include "shell/SpoolerApp.h"

#include "job/CommandLine.h"
#include "job/JobFields.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/ui/Dialog.h"
#include "ui/main/ExitAfterTransmit.h"
#include "ui/main/MainWindow.h"

namespace app {

SpoolerApp::SpoolerApp(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

bool SpoolerApp::ExitAfterTransmit() { return ui::ExitAfterTransmit(); }
void SpoolerApp::SetExitAfterTransmit(bool set) { ui::SetExitAfterTransmit(set); }

void SpoolerApp::ParseCommandLine() const {
    if (std::optional<std::string> file = FileArgument(arguments_))
        ParseJobFields(*file);
}

int SpoolerApp::OfferToCloseOtherInstances() {
    if (platform::ListInstances().empty())
        return 0;
    int answer = platform::ShowMessageBox(kOtherInstanceQuestion, platform::BoxButtons::YesNo,
                                          platform::BoxIcon::None);
    if (answer != platform::kIdYes)
        return 0;
    // One window at a time, each having handled the command (cancelled its
    // jobs and ended) before the next is sent; a hung one is waited for.
    int closed = 0;
    for (const std::string& socket : platform::ListInstances())
        if (platform::SendInstanceMessage(socket, platform::WM_COMMAND, platform::IDCANCEL, 0))
            ++closed;
    return closed;
}

bool SpoolerApp::InitInstance() {
    ParseCommandLine();
    OfferToCloseOtherInstances();
    {
        ui::MainWindow window;
        platform::ui::Dialog::SetApplicationMainWindow(&window);
        // The result is not used: the operator closed the window, another
        // program closed it, or a whole job ended.
        window.DoModal();
        platform::ui::Dialog::SetApplicationMainWindow(nullptr);
    }
    return false;
}

} // namespace app
