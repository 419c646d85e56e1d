#include "shell/SpoolerApp.h"

#include "job/CommandLine.h"
#include "job/JobFields.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/ui/Dialog.h"
#include "ui/main/MainWindow.h"

#include <cstdio>
#include <fstream>

namespace shell {

namespace {

void Say(const std::string& line) { std::fprintf(stderr, "velmora: %s\n", line.c_str()); }

// What "Open..." would add nothing for: a file that cannot be read or is
// empty. The window passes over it silently, so the start says it here.
bool HoldsData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in && in.peek() != std::ifstream::traits_type::eof();
}

} // namespace

SpoolerApp::SpoolerApp(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

void SpoolerApp::ParseCommandLine() {
    jobFields_ = job::FileArgument(arguments_);
    if (jobFields_)
        job::ParseJobFields(*jobFields_);
    ncFiles_ = job::NcFileArguments(arguments_);
    // A relative path that names no file is no NC data file: the job-fields
    // rule applies to it, which the operator may not expect.
    bool fieldsSeen = false;
    for (const std::string& argument : arguments_) {
        const bool fields = !fieldsSeen && jobFields_ && argument == *jobFields_;
        fieldsSeen = fieldsSeen || fields;
        if ((argument.starts_with("./") || argument.starts_with("../")) &&
            !job::IsNcFileArgument(argument))
            Say(argument + (fields ? " names no file; it is read as the job fields"
                                   : " names no file; it is ignored"));
    }
}

bool SpoolerApp::HandJobTo(const std::string& socket) {
    const platform::InstanceAnswer answer = platform::SendInstanceTextRequest(
        socket, platform::WM_NCDATA_ARRIVED, platform::kNcDataWhileSending, jobFields_.value_or(""),
        platform::kInstanceAnswerTimeout);
    if (answer.Reply == platform::InstanceReply::NoAnswer)
        Say("the running Velmora did not answer within " +
            std::to_string(platform::kInstanceAnswerTimeout.count()) +
            " s; it does not take this job");
    if (answer.Reply != platform::InstanceReply::Handled ||
        answer.Result == platform::kNotSendingAJob)
        return false;
    const std::intptr_t added = answer.Result;
    Say(added > 0 ? "the running Velmora is sending a job; this job was handed over to it and "
                    "waits in its NC data list"
                  : "the running Velmora is sending a job; this job was handed over to it, but "
                    "the spool file ncdata.dat holds no NC data");
    return true;
}

bool SpoolerApp::HandFilesTo(const std::string& socket) {
    // The job fields first, as a start of its own would read the spool file
    // with them before it opens the files.
    if (jobFields_ && !fieldsHandedOver_) {
        if (!platform::SendInstanceText(socket, platform::WM_NCDATA_ARRIVED,
                                        platform::kNcDataWithJobFields, *jobFields_))
            return false;
        fieldsHandedOver_ = true;
    }
    while (!ncFiles_.empty()) {
        const std::string path = ncFiles_.front();
        std::optional<std::intptr_t> added =
            platform::SendInstanceText(socket, platform::WM_OPEN_NC_FILE, 0, path);
        if (!added) {
            if (!platform::IsSendableInstanceText(path)) {
                Say(path + ": a name with a line break cannot be handed over");
                ncFiles_.erase(ncFiles_.begin());
                continue;
            }
            return false; // the window went away: the next one, or our own
        }
        Say(*added > 0 ? path + " was handed over to the running Velmora"
                       : path + ": no NC data (empty or unreadable); nothing was added");
        ncFiles_.erase(ncFiles_.begin());
    }
    return true;
}

bool SpoolerApp::HandOverToRunningInstance() {
    const bool withFiles = !ncFiles_.empty();
    for (const std::string& socket : platform::ListInstances())
        if (withFiles ? HandFilesTo(socket) : HandJobTo(socket))
            return true;
    return false;
}

int SpoolerApp::OfferToCloseOtherInstances() {
    if (platform::ListInstances().empty())
        return 0;
    int answer = platform::ShowMessageBox(kOtherInstanceQuestion, platform::BoxButtons::YesNo,
                                          platform::BoxIcon::None);
    if (answer != platform::kIdYes)
        return 0;
    // One window at a time, each having handled the command (cancelled its
    // jobs and ended) before the next is sent; a hung one is waited for 10 s
    // at most, and drops the command if it comes to it later.
    int closed = 0;
    for (const std::string& socket : platform::ListInstances())
        if (platform::SendInstanceMessage(socket, platform::WM_COMMAND, platform::IDCANCEL, 0))
            ++closed;
    return closed;
}

bool SpoolerApp::InitInstance() {
    ParseCommandLine();
    if (HandOverToRunningInstance())
        return false;
    OfferToCloseOtherInstances();
    {
        ui::MainWindow window;
        // The windows of instances left running (the operator said "No")
        // open where this one would: it opens one step further for each.
        window.SetCascadeSteps(static_cast<int>(platform::ListInstances().size()));
        for (const std::string& path : ncFiles_)
            if (!HoldsData(path))
                Say(path + ": no NC data (empty or unreadable); nothing was added");
        window.FilesToOpen = ncFiles_;
        platform::ui::Dialog::SetApplicationMainWindow(&window);
        // The result is not used: the operator closed the window, another
        // program closed it, or a whole job ended with no NC data waiting.
        window.DoModal();
        platform::ui::Dialog::SetApplicationMainWindow(nullptr);
    }
    return false;
}

} // namespace shell
