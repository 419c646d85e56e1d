// The main window's side of the life of a transmission and of the program:
// closing cancels every job (asking first when jobs wait in the list), and
// other programs of the user reach the window
// through its instance server to hand NC data over, also while a job runs.

#include "ui/main/MainWindow.h"

#include "job/JobFields.h"
#include "platform/MessageBox.h"
#include "platform/MessageFunction.h"
#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceServer.h"
#include "serial/PortTable.h"

#include <QApplication>

#include <cstdio>
#include <string>

namespace ui {

// Every running job is signalled to stop and every staged block released;
// the window does not wait for the workers (their final reports go to
// progress windows that outlive this call).
void MainWindow::CancelAllJobs() { serial::GetPortTable().CancelAll(); }

bool MainWindow::OperatorDropsWaitingJobs() {
    const int waiting = NcDataList.Count();
    if (waiting <= 0)
        return true;
    platform::MessageBoxRequest question;
    question.Text = waiting == 1 ? std::string("1 job is waiting in the list. Close Velmora and "
                                               "drop it?")
                                 : std::to_string(waiting) + " jobs are waiting in the list. Close "
                                                             "Velmora and drop them?";
    question.Buttons = platform::BoxButtons::YesNo;
    question.Icon = platform::BoxIcon::Question;
    question.DefaultAnswer = platform::kIdNo;
    return platform::ShowMessageBox(question) == platform::kIdYes;
}

std::intptr_t MainWindow::OnOtherProgramMessage(unsigned message, std::uintptr_t wParam,
                                                std::intptr_t lParam) {
    ++answeringOtherProgram_;
    closingForOtherProgram_ = message == platform::WM_COMMAND;
    const std::intptr_t result = SendMessage(message, wParam, lParam);
    closingForOtherProgram_ = false;
    --answeringOtherProgram_;
    return result;
}

void MainWindow::ListenForOtherPrograms() {
    if (UserData() != kSpoolTag || instanceServer_)
        return;
    otherPrograms_ = std::make_unique<platform::MessageFunction>(
        [this](unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
            return OnOtherProgramMessage(message, wParam, lParam);
        });
    instanceServer_ = std::make_unique<platform::InstanceServer>(*otherPrograms_);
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
    job::ParseJobFields(fields ? fields : "");
    return AddNcFile(SpoolFile) ? 1 : 0;
}

std::intptr_t MainWindow::OnOpenNcFileRequest(std::intptr_t pathText) {
    const char* path = reinterpret_cast<const char*>(pathText);
    return path && OpenNcFile(path) ? 1 : 0;
}

} // namespace ui
