// velmora-job notify and close-all: what a CAM program or a script tells the
// running Velmora main windows of this user, through their instance sockets
// (the conversation is described in the README and InstanceChannel.h).
#include "tools/velmora-job/Subcommand.h"

#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora_job {

namespace {

constexpr char kNotifyUsage[] =
    "Usage: velmora-job notify [--fields \"SIZE DRIVER PLATE VISE DIAMETER\"]\n"
    "Tells every running Velmora main window of this user that the spool file\n"
    "(ncdata.dat) holds new NC data, so that each adds it to its NC data list,\n"
    "also while it is sending a job (the job then waits in the list).\n"
    "Each window has handled the message before the next one is told.\n"
    "  --fields TEXT  the job's five fields, separated by single blanks, as\n"
    "                 velmora takes them on its command line: they replace the\n"
    "                 window's job fields before it reads the spool file.\n"
    "A window that does not answer within 10 s, or refuses, is named on stderr;\n"
    "a window that did not answer in time drops the notice (no item is added).\n"
    "Prints the number of windows told. Exit status 0 when at least one window\n"
    "was told (with --fields: and at least one found NC data in the spool\n"
    "file), 1 otherwise.\n";

constexpr char kCloseAllUsage[] =
    "Usage: velmora-job close-all\n"
    "Closes every running Velmora main window of this user, one after the other,\n"
    "as its Close button does: its running jobs are told to stop and the window\n"
    "ends without asking. A window with a question or a dialog open refuses; a\n"
    "window that refuses, or does not answer within 10 s, is named on stderr\n"
    "(one that did not answer in time drops the request: it is not closed later).\n"
    "Prints the number of windows closed. Exit status 0 (also when none runs),\n"
    "1 when a window refused or did not answer.\n";

// How long one window may take to answer before the next one is told; a
// window that has not taken the request by then drops it.
constexpr std::chrono::seconds kAnswerTimeout = platform::kInstanceAnswerTimeout;

// "the Velmora window of process 1234", from its socket's name.
std::string WindowName(const std::string& socket) {
    std::string name = socket.substr(socket.find_last_of('/') + 1);
    std::size_t dash = name.find('-');
    std::size_t dot = name.rfind(".sock");
    if (dash == std::string::npos || dot == std::string::npos || dot <= dash + 1)
        return socket;
    return "the Velmora window of process " + name.substr(dash + 1, dot - dash - 1);
}

// Why no window was told: none runs, or the folder where the windows are
// found cannot be used (another user's, open to others), which also keeps
// every window from being reached.
std::string NobodyToldText() {
    std::string problem = platform::InstanceFolderProblem();
    if (problem.empty())
        return "no running Velmora window was told";
    return "no running Velmora window was told: " + problem +
           ", so no window of yours can be reached there";
}

// How the windows answered one request.
struct Answers {
    int Handled = 0;
    int Failed = 0;
    int Positive = 0; // handled with a result above 0
};

// Sends the request to every running window in turn; each window that
// refused it or did not answer in time is named on stderr.
Answers
SendToAll(const std::function<platform::InstanceAnswer(const std::string& socket)>& request) {
    Answers answers;
    for (const std::string& socket : platform::ListInstances()) {
        platform::InstanceAnswer answer = request(socket);
        switch (answer.Reply) {
        case platform::InstanceReply::Handled:
            ++answers.Handled;
            if (answer.Result > 0)
                ++answers.Positive;
            break;
        case platform::InstanceReply::Refused:
            ++answers.Failed;
            PrintError(WindowName(socket) +
                       " refused: it has a question or a dialog open; answer it and try again");
            break;
        case platform::InstanceReply::NoAnswer:
            ++answers.Failed;
            PrintError(WindowName(socket) + " did not answer within " +
                       std::to_string(kAnswerTimeout.count()) + " s; it will not carry it out");
            break;
        case platform::InstanceReply::Gone:
            break; // ended between the listing and the request: nothing to tell
        }
    }
    return answers;
}

Answers SendToAll(unsigned message, std::uintptr_t wParam) {
    return SendToAll([&](const std::string& socket) {
        return platform::SendInstanceRequest(socket, message, wParam, 0, kAnswerTimeout);
    });
}

int RunNotify(const std::vector<std::string>& args) {
    std::optional<std::string> fields;
    if (args.size() == 2 && args[0] == "--fields") {
        fields = args[1];
    } else if (args.size() == 1 && args[0].starts_with("--fields=")) {
        fields = args[0].substr(std::string_view("--fields=").size());
    } else if (!args.empty()) {
        PrintError(args[0] == "--fields" ? "--fields needs the job fields as one argument"
                                         : "notify takes only --fields");
        std::fputs(kNotifyUsage, stderr);
        return kExitUsage;
    }
    if (fields && !platform::IsSendableInstanceText(*fields)) {
        PrintError("the job fields must be one line");
        return kExitUsage;
    }
    if (!fields) {
        const int told = SendToAll(platform::WM_NCDATA_ARRIVED, platform::kNcDataOnly).Handled;
        std::printf("%d\n", told);
        if (told == 0) {
            PrintError(NobodyToldText());
            return kExitFailed;
        }
        return kExitOk;
    }
    // Each window answers how many items it added: none when the spool file
    // is missing or empty.
    const Answers answers = SendToAll([&](const std::string& socket) {
        return platform::SendInstanceTextRequest(socket, platform::WM_NCDATA_ARRIVED,
                                                 platform::kNcDataWithJobFields, *fields,
                                                 kAnswerTimeout);
    });
    std::printf("%d\n", answers.Handled);
    if (answers.Handled == 0) {
        PrintError(NobodyToldText());
        return kExitFailed;
    }
    if (answers.Positive == 0) {
        PrintError("the spool file holds no NC data: nothing was added");
        return kExitFailed;
    }
    return kExitOk;
}

int RunCloseAll(const std::vector<std::string>& args) {
    if (!args.empty()) {
        PrintError("close-all takes no arguments");
        std::fputs(kCloseAllUsage, stderr);
        return kExitUsage;
    }
    const Answers answers = SendToAll(platform::WM_COMMAND, platform::IDCANCEL);
    std::printf("%d\n", answers.Handled);
    if (answers.Failed > 0)
        return kExitFailed;
    return kExitOk;
}

const SubcommandRegistration kNotify({"notify",
                                      "tell the running Velmora windows that new NC data waits",
                                      kNotifyUsage, RunNotify});
const SubcommandRegistration kCloseAll({"close-all", "close every running Velmora window",
                                        kCloseAllUsage, RunCloseAll});

} // namespace

} // namespace velmora_job
