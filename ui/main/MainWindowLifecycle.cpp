// The main window's side of the life of a transmission and of the program:
// closing cancels every job, and other programs of the user reach the window
// through its instance server to hand NC data over, also while a job runs.

#include "ui/main/MainWindow.h"

#include "job/JobFields.h"
#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceServer.h"
#include "serial/PortTable.h"

#include <QApplication>

#include <cstdio>

namespace ui {

// Every running job is signalled to stop and every staged block released;
// the window does not wait for the workers (their final reports go to
// progress windows that outlive this call).
void MainWindow::CancelAllJobs() { serial::GetPortTable().CancelAll(); }

void MainWindow::ListenForOtherPrograms() {
    if (UserData() != kSpoolTag || instanceServer_)
        return;
    instanceServer_ = std::make_unique<platform::InstanceServer>(*this);
    // A close request while a question or a dialog of this window is open
    // could not end the window until it is answered: it is refused instead.
    instanceServer_->SetRefusal([this](const platform::InstanceRequest& request) {
        const QWidget* modal = QApplication::activeModalWidget();
        return request.Message == platform::WM_COMMAND && modal && modal != this;
    });
    if (instanceServer_->Listen())
        return;
    instanceServer_.reset();
    // Without its socket the window runs unreachable, like a window without
    // its tag; the operator learns why once, at start-up.
    std::string problem = platform::InstanceFolderProblem();
    if (problem.empty())
        problem = "its socket cannot be made";
    const std::string text = "Other programs cannot reach this Velmora window (a CAM program's "
                             "notice, velmora-job, a second start): " +
                             problem +
                             ".\r\n\r\nRemove that folder or set XDG_RUNTIME_DIR to a "
                             "private folder of your own, then start Velmora again.";
    std::fprintf(stderr, "velmora: other programs cannot reach this window: %s\n", problem.c_str());
    MessageBox(text, platform::BoxButtons::Ok, platform::BoxIcon::Warning);
}

void MainWindow::DeclareHandOverHandlers() {
    OnMessage(platform::WM_NCDATA_ARRIVED, [this](std::uintptr_t what, std::intptr_t fields) {
        return OnNcDataArrived(what, fields);
    });
    OnMessage(platform::WM_OPEN_NC_FILE,
              [this](std::uintptr_t, std::intptr_t path) { return OnOpenNcFileRequest(path); });
}

// Handled the same whether the window is shown or hidden behind a running
// job: the spool file is read at once, as the next hand-over may overwrite
// it, and the item waits in the list for the window to come back.
std::intptr_t MainWindow::OnNcDataArrived(std::uintptr_t what, std::intptr_t fieldsText) {
    if (what != platform::kNcDataWithJobFields && what != platform::kNcDataWhileSending) {
        AddNcFile(SpoolFile);
        return 0;
    }
    if (what == platform::kNcDataWhileSending && !jobHandedOver_)
        return platform::kNotSendingAJob;
    const char* fields = reinterpret_cast<const char*>(fieldsText);
    app::ParseJobFields(fields ? fields : "");
    return AddNcFile(SpoolFile) ? 1 : 0;
}

std::intptr_t MainWindow::OnOpenNcFileRequest(std::intptr_t pathText) {
    const char* path = reinterpret_cast<const char*>(pathText);
    return path && OpenNcFile(path) ? 1 : 0;
}

} // namespace ui
