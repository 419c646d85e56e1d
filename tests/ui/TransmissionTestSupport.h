#pragma once

#include "serial/EngraverProcess.h"
#include "serial/SerialTestFolders.h"
#include "support/ReadFile.h"

#include "platform/WindowMessages.h"
#include "platform/ui/Dialog.h"
#include "serial/PortTable.h"
#include "ui/main/ProgressWindow.h"

#include <QApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Serves the window's events until the condition holds; false when the
// safety limit passed first (a hung job, not a timing expectation).
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Deletions asked for outside any event (straight from a test) wait
        // for an event loop that a test does not run.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The virtual engraver on a pty, declared as a port in the test's Windows
// directory; it writes what it receives to a file of its own.
class Engraver {
public:
    explicit Engraver(const SerialTestFolders& folders, std::vector<std::string> extra = {},
                      const std::string& tag = "") {
        static int counter = 0;
        output_ = folders.Home().File("received-" + tag + std::to_string(counter++) + ".bin");
        std::vector<std::string> arguments = {"--output", output_};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        process_ = std::make_unique<EngraverProcess>(arguments);
        std::string ready = process_->WaitForEvent("ready ");
        // "ready COMn /dev/pts/m"
        std::istringstream words(ready);
        std::string word;
        words >> word >> port_;
    }
    ~Engraver() { Quit(); }

    bool Ready() const { return !port_.empty(); }
    const std::string& Port() const { return port_; }
    EngraverProcess& Process() { return *process_; }

    void Hold() {
        process_->Command("hold");
        process_->WaitForEvent("hold");
    }
    void Release() { process_->Command("release"); }
    // Waits until the machine holds the line and the port of the job that
    // runs on it knows so: the port reads the XOFF on its own thread a
    // moment after the engraver sent it, and a cancel asks to stop the
    // machine only once the port reports the hold. False after the limit.
    bool WaitForPortHold();
    // Waits for an event line while the windows keep running (a worker may
    // be waiting for one of them to take its report).
    std::string WaitEvent(const std::string& prefix) {
        std::string line;
        std::atomic<bool> done = false;
        std::thread reader([&] {
            line = process_->WaitForEvent(prefix);
            done = true;
        });
        while (!done) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        reader.join();
        return line;
    }
    // Ends the engraver (its port goes away) and gives what it received.
    std::string Quit() {
        if (!quit_) {
            quit_ = true;
            process_->Quit();
        }
        return ReadFile(output_);
    }

private:
    std::unique_ptr<EngraverProcess> process_;
    std::string output_;
    std::string port_;
    bool quit_ = false;
};

// The row of the port table that holds the port, after a rebuild; -1 if none.
inline int RowOf(const std::string& port) {
    std::vector<std::string> names;
    serial::GetPortTable().GetPortNames(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == port)
            return static_cast<int>(i);
    return -1;
}

inline bool AnyRowBusy() {
    serial::PortTable& table = serial::GetPortTable();
    for (int i = 0; i < table.Count(); ++i)
        if (table.IsBusy(i))
            return true;
    return false;
}

inline platform::GlobalBlock BlockOf(const std::string& bytes) {
    platform::GlobalBlock block(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.Data());
    return block;
}

// A job text of n bytes in lines, as the machine would get them.
inline std::string JobText(std::size_t n) {
    std::string text;
    int line = 0;
    while (text.size() < n)
        text += "PA" + std::to_string(line++) + ",100;\r\n";
    text.resize(n);
    return text;
}

// What a progress window showed, kept past the window's end.
struct ProgressLog {
    std::mutex Lock;
    std::vector<std::string> Statuses; // after each report, the status line
    std::vector<int> BarPositions;     // after each progress report
    bool FinalSeen = false;
};

// A progress window that also records what it shows after each report.
class RecordingProgressWindow : public ui::ProgressWindow {
public:
    explicit RecordingProgressWindow(std::shared_ptr<ProgressLog> log) : log_(std::move(log)) {}

protected:
    void DeclareMessageMap() override;

private:
    std::shared_ptr<ProgressLog> log_;
};
