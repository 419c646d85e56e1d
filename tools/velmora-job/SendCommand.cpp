// velmora-job send: builds the job as "build" does and sends it to a serial
// port through the port table and the transmit worker, with a progress bar on
// the terminal. Ctrl-C, SIGTERM and SIGHUP (the terminal closed) cancel as
// the progress window's close button does: the job ends at the end of the
// block being sent; while the machine holds the line, the operator is first
// asked to stop it, and another of them ends the wait for the machine.
// SIGPIPE is ignored: a failed write of progress text does not cut the job.
#include "tools/velmora-job/JobOptions.h"
#include "tools/velmora-job/PrepareJob.h"
#include "tools/velmora-job/Subcommand.h"

#include "job/JobLog.h"
#include "job/ModelRules.h"
#include "job/TimeLeft.h"
#include "platform/GlobalBlock.h"
#include "platform/MessageBox.h"
#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"
#include "platform/serial/ComNumber.h"
#include "platform/serial/Event.h"
#include "serial/PortTable.h"
#include "serial/TransmitResult.h"
#include "serial/TransmitWorker.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace velmora_job {

namespace {

int RunSend(const std::vector<std::string>& args);

const std::string kUsage =
    std::string("Usage: velmora-job send --port COMn [options] FILE\n"
                "Builds the job for the NC data FILE (\"-\" for standard input) as \"build\" does\n"
                "and sends it to the serial port COMn, showing the progress on standard error.\n"
                "Ctrl-C (or SIGTERM, SIGHUP) cancels: the job ends at the end of the line being\n"
                "sent. While the machine holds the line (XOFF), you are asked to stop the\n"
                "machine first, and the port is let go once it has released the line; another\n"
                "Ctrl-C then stops waiting for a machine that never lets go.\n"
                "The baud rate follows the model as in the main window: 19200 for ZK-7,\n"
                "115200 for every other model and when no model is given. Messages that\n"
                "need an answer wait for Enter when standard input is a terminal.\n"
                "Every job sent (or refused by --check) gets a line in the job log\n"
                "(see velmora-job log).\n"
                "Exit status: 0 when the whole job was sent, 1 when it was not (no such port,\n"
                "refused job, failed or cancelled transmission), 2 on a usage error,\n"
                "3 when --check refused it.\n\n"
                "Options:\n"
                "  --port COMn        the port to send to (see the ports Velmora lists)\n") +
    kCheckOptionUsage + kJobOptionsUsage;

const SubcommandRegistration
    kRegistration({"send", "build the job for an NC data file and send it to a serial port",
                   kUsage.c_str(), RunSend});

constexpr int kBarWidth = 40;

// The notify window of the job: draws the progress bar with the time left,
// prints the status texts, and signals the end. Called on the worker's
// thread; Refresh on the waiting thread.
class TerminalProgress : public platform::MessageTarget {
public:
    TerminalProgress(std::string portName, std::uint64_t totalBytes)
        : portName_(std::move(portName)), total_(totalBytes),
          started_(std::chrono::steady_clock::now()),
          estimate_(0.0, totalBytes, serial::kChunkSize) {}

    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        if (message == platform::WM_TX_PROGRESS && lParam == 0) {
            std::fputs("\n", stderr);
            std::fflush(stderr);
            // The waiting thread may destroy this object as soon as the
            // event is set: hold the event and touch nothing else after.
            platform::EventHandle ended = Ended;
            ended->Set();
            return 0;
        }
        std::lock_guard guard(lock_);
        if (message == platform::WM_TX_PROGRESS) {
            unsigned divisor = static_cast<unsigned>((lParam >> 16) & 0xFFFF);
            unsigned percent = divisor ? static_cast<unsigned>(lParam & 0xFFFF) * 100 / divisor : 0;
            lastPercent_ = percent;
            estimate_.OnProgress(Seconds(), total_ * percent / 100);
            PrintBar();
        } else if (message == platform::WM_TX_STATUS) {
            std::fprintf(stderr, "\n%s\n", reinterpret_cast<const char*>(lParam));
            std::fflush(stderr);
        }
        (void)wParam;
        return 0;
    }

    // Draws the bar again, with the time left as it is now.
    void Refresh() {
        std::lock_guard guard(lock_);
        if (lastPercent_ > 0)
            PrintBar();
    }

    const platform::EventHandle Ended = std::make_shared<platform::Event>(false);

private:
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }

    void PrintBar() {
        const unsigned percent = lastPercent_;
        int filled = static_cast<int>(percent) * kBarWidth / 100;
        std::optional<double> left = estimate_.SecondsLeft(Seconds());
        // Padded, so that a shorter time wipes out a longer one.
        std::string time = left ? ", " + job::TimeLeftText(*left) : std::string();
        time.resize(std::max<std::size_t>(time.size(), 26), ' ');
        std::fprintf(stderr, "\rTransmitting to %s [%s%s] %3u%%%s", portName_.c_str(),
                     std::string(filled, '#').c_str(), std::string(kBarWidth - filled, '.').c_str(),
                     percent, time.c_str());
        std::fflush(stderr);
    }

    std::mutex lock_;
    std::string portName_;
    const std::uint64_t total_;
    const std::chrono::steady_clock::time_point started_;
    job::TimeLeft estimate_;   // under lock_
    unsigned lastPercent_ = 0; // under lock_: the share sent as last reported
};

// The port table's row of the port named portName ("COM5"), after a fresh
// discovery; -1, with a message that lists the ports found, when there is
// none. names gets the rows' names.
int FindPortRow(const std::string& portName, std::vector<std::string>& names) {
    // Declarations that discovery leaves out (a second port of one number,
    // a file that is no declaration) are said once, here.
    std::vector<std::string> warnings;
    serial::PortTable& table = serial::GetPortTable();
    table.Rebuild(&warnings);
    for (const std::string& line : warnings)
        PrintError("warning: " + line);
    table.GetPortNames(names);
    int row = -1;
    const unsigned wanted = platform::ComNumberOf(portName);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (wanted != 0 && platform::ComNumberOf(names[i]) == wanted)
            row = static_cast<int>(i);
    if (row < 0) {
        std::string found;
        for (const std::string& name : names)
            found += (found.empty() ? "" : ", ") + name;
        PrintError("send: no port " + portName +
                   " (ports found: " + (found.empty() ? "none" : found) + ")");
    }
    return row;
}

// The worker's boxes: printed, and confirmed with Enter on a terminal, or
// by the next cancel signal (answered set by the waiting thread), so that a
// signal never waits for a key; boxes counts them.
void AnswerBoxesOnTerminal(std::atomic<int>& boxes, const platform::EventHandle& answered) {
    platform::SetMessageBoxHandler([&boxes, answered](const platform::MessageBoxRequest& request) {
        ++boxes;
        std::fprintf(stderr, "\n%s: %s\n", request.Caption.c_str(), request.Text.c_str());
        answered->Reset();
        if (isatty(STDIN_FILENO)) {
            std::fputs("[Press Enter] ", stderr);
            std::fflush(stderr);
            for (;;) {
                pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {answered->Descriptor(), POLLIN, 0}};
                if (poll(fds, 2, -1) < 0 && errno != EINTR)
                    break;
                if (fds[1].revents & POLLIN)
                    break;
                char c = 0;
                if ((fds[0].revents & (POLLIN | POLLHUP)) &&
                    (read(STDIN_FILENO, &c, 1) <= 0 || c == '\n'))
                    break;
            }
        }
        return platform::kIdOk;
    });
}

// Ctrl-C, SIGTERM and SIGHUP as a descriptor that this thread reads (-1 if
// none could be made); the worker threads inherit the blocked mask, so the
// signals are never delivered to them. SIGPIPE is ignored from here on.
int TakeCancelSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&mask, signal);
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    return signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Waits until the job on row has ended, cancelling it at every signal (the
// first cancels, one after the stop question ends the wait for the machine);
// a signal also answers a box that waits for Enter. True when it was
// cancelled.
bool WaitForJobEnd(int row, TerminalProgress& progress, int signals,
                   const platform::EventHandle& answered) {
    bool cancelled = false;
    for (;;) {
        pollfd fds[2] = {{progress.Ended->Descriptor(), POLLIN, 0}, {signals, POLLIN, 0}};
        // Once a second without news, the time left is shown again.
        int ready = poll(fds, signals >= 0 ? 2 : 1, 1000);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready == 0) {
            progress.Refresh();
            continue;
        }
        if (fds[0].revents & POLLIN)
            break;
        if (signals >= 0 && (fds[1].revents & POLLIN)) {
            signalfd_siginfo info{};
            while (read(signals, &info, sizeof info) == sizeof info) {
            }
            if (!cancelled)
                std::fputs("\nCancelling...\n", stderr);
            cancelled = true;
            serial::GetPortTable().CancelJob(row);
            answered->Set();
        }
    }
    return cancelled;
}

// The log entry of the job as it starts (or is refused): everything but its end.
job::JobLogEntry StartedEntry(const PreparedJob& prepared, const std::string& port,
                              const std::string& device) {
    job::JobLogEntry entry;
    entry.Started = job::JobLogTimeNow();
    entry.Program = "velmora-job";
    entry.Port = port;
    entry.Device = device;
    entry.SetSettings(prepared.Settings);
    entry.SetSource(prepared.Source == "-" ? "standard input" : prepared.Source, prepared.NcText);
    return entry;
}

void LogJob(job::JobLogEntry entry, const serial::TransmitResult& result) {
    std::string problem;
    if (!job::AppendJobEnd(std::move(entry), result, problem))
        PrintError("warning: " + problem);
}

// Refused before any port was looked at: the device is not known.
void LogRefusedJob(job::JobLogEntry entry, std::size_t total) {
    std::string problem;
    if (!job::AppendJobRefusal(std::move(entry), total, problem))
        PrintError("warning: " + problem);
}

int RunSend(const std::vector<std::string>& args) {
    JobOptions options;
    std::string error;
    if (!ParseJobOptions(args, options, error, {{"--port", true}, {"--check", false}})) {
        PrintError("send: " + error + " (see velmora-job send --help)");
        return kExitUsage;
    }
    auto port = options.Extra.find("--port");
    if (port == options.Extra.end() || options.Files.size() != 1) {
        PrintError("send: expected --port COMn and one FILE (see velmora-job send --help)");
        return kExitUsage;
    }
    std::string text;
    PreparedJob prepared;
    if (int status = PrepareJob("send", options, text, &prepared); status != kExitOk) {
        if (status == kExitCheck)
            LogRefusedJob(StartedEntry(prepared, port->second, ""), text.size());
        return status;
    }
    const job::JobSettings& settings = prepared.Settings;
    std::vector<std::string> names;
    const int row = FindPortRow(port->second, names);
    if (row < 0)
        return kExitFailed;
    serial::PortTable& table = serial::GetPortTable();
    table.BaudRate = job::BaudRateOf(settings.ModelIndex);
    std::atomic<int> boxes{0};
    const auto answered = std::make_shared<platform::Event>(false);
    AnswerBoxesOnTerminal(boxes, answered);
    const int signals = TakeCancelSignals();

    platform::GlobalBlock block(text.size());
    if (!text.empty())
        std::memcpy(block.Data(), text.data(), text.size());
    TerminalProgress progress(names[row], text.size());
    table.SetJobBuffer(row, std::move(block), static_cast<std::uint32_t>(text.size()));
    table.SetNotifyWindow(row, &progress);
    job::JobLogEntry entry =
        StartedEntry(prepared, names[row], table.CurrentRows()[row].DevicePath);
    if (!table.StartJob(row)) {
        PrintError("send: " + names[row] + " is busy");
        return kExitFailed;
    }
    const bool cancelled = WaitForJobEnd(row, progress, signals, answered);
    if (signals >= 0)
        close(signals);
    const serial::TransmitResult result = table.LastResult(row);
    LogJob(std::move(entry), result);
    bool whole = !cancelled && boxes == 0 && result.How == serial::JobEnd::Sent &&
                 result.Sent == result.Length;

    if (!whole)
        PrintError("send: the job was not sent completely");
    return whole ? kExitOk : kExitFailed;
}

} // namespace

} // namespace velmora_job
