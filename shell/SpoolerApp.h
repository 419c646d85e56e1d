#pragma once

#include <string>
#include <vector>

namespace app {

// Velmora's start-up: takes the job fields that a CAM program passes on the
// command line, offers to close the other running instances, runs the main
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

    // Step 2: the first argument that is not a flag into the job fields.
    void ParseCommandLine() const;
    // Step 3: when another instance runs, asks whether to close them all;
    // on Yes each is sent the cancel command and has handled it before the
    // next is sent. Returns the number of instances that handled it.
    static int OfferToCloseOtherInstances();

    // Set by "7. Transmit"; while set, the destruction of a progress window
    // ends the application.
    static bool ExitAfterTransmit();
    static void SetExitAfterTransmit(bool set);

    static constexpr char kOtherInstanceQuestion[] =
        "Another Velmora is running.\r\n\r\nDo you want to close all?";

private:
    std::vector<std::string> arguments_;
};

} // namespace app
