// velmora-job notify and close-all: what a CAM program or a script tells the
// running Velmora main windows of this user, through their instance sockets
// (the conversation is described in the README and InstanceChannel.h).
#include "tools/velmora-job/Subcommand.h"

#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"

#include <cstdio>
#include <string>

namespace velmora_job {

namespace {

constexpr char kNotifyUsage[] =
    "Usage: velmora-job notify\n"
    "Tells every running Velmora main window of this user that the spool file\n"
    "(ncdata.dat) holds new NC data, so that each adds it to its NC data list.\n"
    "Each window has handled the message before the next one is told.\n"
    "Prints the number of windows told. Exit status 0 when at least one window\n"
    "was told, 1 when none runs.\n";

constexpr char kCloseAllUsage[] =
    "Usage: velmora-job close-all\n"
    "Closes every running Velmora main window of this user, one after the other,\n"
    "as its Close button does: its running jobs are told to stop and the window\n"
    "ends without asking. Prints the number of windows closed. Exit status 0\n"
    "(also when none runs), 1 when a window did not answer.\n";

// Sends the message to every running window; returns how many handled it.
int SendToAll(unsigned message, std::uintptr_t wParam, int& failed) {
    int handled = 0;
    failed = 0;
    for (const std::string& socket : platform::ListInstances()) {
        if (platform::SendInstanceMessage(socket, message, wParam, 0))
            ++handled;
        else
            ++failed;
    }
    return handled;
}

int RunNotify(const std::vector<std::string>& args) {
    if (!args.empty()) {
        PrintError("notify takes no arguments");
        std::fputs(kNotifyUsage, stderr);
        return kExitUsage;
    }
    int failed = 0;
    int told = SendToAll(platform::WM_NCDATA_ARRIVED, 0, failed);
    std::printf("%d\n", told);
    if (told == 0) {
        PrintError("no running Velmora window was told");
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
    int failed = 0;
    int closed = SendToAll(platform::WM_COMMAND, platform::IDCANCEL, failed);
    std::printf("%d\n", closed);
    if (failed > 0) {
        PrintError(std::to_string(failed) + " window(s) did not answer");
        return kExitFailed;
    }
    return kExitOk;
}

const SubcommandRegistration kNotify(
    {"notify", "tell the running Velmora windows that new NC data waits", kNotifyUsage, RunNotify});
const SubcommandRegistration kCloseAll(
    {"close-all", "close every running Velmora window", kCloseAllUsage, RunCloseAll});

} // namespace

} // namespace velmora_job
