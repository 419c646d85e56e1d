// The main window's side of the life of a transmission and of the program:
// closing cancels every job, and other programs of the user reach the window
// through its instance server.

#include "ui/main/MainWindow.h"

#include "platform/instance/InstanceServer.h"
#include "serial/PortTable.h"

namespace ui {

// Every running job is signalled to stop and every staged block released;
// the window does not wait for the workers (their final reports go to
// progress windows that outlive this call).
void MainWindow::CancelAllJobs() { serial::GetPortTable().CancelAll(); }

void MainWindow::ListenForOtherPrograms() {
    if (UserData() != kSpoolTag || instanceServer_)
        return;
    instanceServer_ = std::make_unique<platform::InstanceServer>(*this);
    // Without the private folder the window runs unreachable, like a window
    // without its tag; nothing else depends on it.
    if (!instanceServer_->Listen())
        instanceServer_.reset();
}

} // namespace ui
