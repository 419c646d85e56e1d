#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell {

// Velmora's start-up: takes the job fields that a CAM program passes on the
// command line (and NC data files named there), hands them to a running
// Velmora when that one is sending a job (or, for files, whenever one runs),
// otherwise offers to close the other running instances, runs the main
// window as a modal dialog and returns when it has ended. It runs on the
// QApplication that main made (Qt has already taken its own options out of
// the arguments); the port table is a static object, built with its first
// discovery before start-up and torn down at process exit.
class SpoolerApp {
public:
    // arguments: the command line without the program name.
    explicit SpoolerApp(std::vector<std::string> arguments);

    // The whole start-up. Returns false, as the program then runs no message
    // loop of its own: the process ends.
    bool InitInstance();

    // The first argument that is neither a flag nor an NC data file into the
    // job fields; the NC data files are kept for the window.
    void ParseCommandLine();

    // When another instance runs, asks whether to close them all; on Yes
    // each is sent the cancel command and has handled it before the next is
    // sent. Returns the number of instances that handled it.
    static int OfferToCloseOtherInstances();

    static constexpr char kOtherInstanceQuestion[] =
        "Another Velmora is running.\r\n\r\nDo you want to close all?";

private:
    // Hands this start's job to a running Velmora instead of opening a
    // window: NC data files go to the first running window that takes them;
    // otherwise the spool file with this start's job fields goes to a window
    // that is sending a job (which must not be offered to be closed). Says
    // on standard error what was handed over. False when nothing was (no
    // window, or none sending a job): the start-up goes on as without it.
    bool HandOverToRunningInstance();
    bool HandJobTo(const std::string& socket);
    bool HandFilesTo(const std::string& socket);

    std::vector<std::string> arguments_;
    std::optional<std::string> jobFields_;
    std::vector<std::string> ncFiles_;
    // The job fields reached a window already (with NC data files).
    bool fieldsHandedOver_ = false;
};

} // namespace shell
