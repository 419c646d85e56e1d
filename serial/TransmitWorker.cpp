#include "serial/TransmitWorker.h"

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/WindowMessages.h"
#include "platform/WriteAll.h"
#include "platform/serial/DeviceAccessHint.h"
#include "platform/serial/NamedEvents.h"
#include "platform/serial/PortEnumeration.h"
#include "platform/serial/SerialPort.h"
#include "serial/BlockEnd.h"
#include "serial/LineStaysHeld.h"
#include "serial/TransmitJob.h"
#include "serial/TransmitResult.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace serial {

namespace {

constexpr unsigned kNoPortText = 63654;
constexpr unsigned kUnexpectedErrorText = 63655;
constexpr unsigned kStopEngraverText = 63651;
constexpr unsigned kEngraverStoppedText = 63652;

// Line settings and time-outs of every transmission: 8N1 at the table's
// rate, output held while the machine's XOFF is in force.
platform::SerialState LineSettings(platform::SerialState state, std::int32_t baudRate) {
    state.BaudRate = static_cast<std::uint32_t>(baudRate);
    state.ByteSize = 8;
    state.Parity = platform::SerialParity::None;
    state.StopBits = platform::SerialStopBits::One;
    state.FlowControl = platform::SerialFlowControl::XonXoff;
    state.XonChar = platform::kXon;
    state.XoffChar = platform::kXoff;
    return state;
}

// Nothing is read. A write (one chunk) may take 1 ms a byte, about twice
// what a byte takes at 19200 baud, plus 40,000,000 ms (about 11 hours): the
// machine may hold the line with XOFF through any real pause (a tool change,
// the operator away) without the write ending short.
constexpr platform::SerialTimeouts kTimeouts{0, 0, 0, 1, 40000000};

void ShowWarning(const std::string& text) {
    platform::ShowMessageBox(text, platform::BoxButtons::Ok, platform::BoxIcon::Warning);
}

// The copy of the job in the private temporary folder, written afresh for
// every job: never through a link, and readable by the user only. A failure
// is ignored, as nothing depends on the copy.
void WriteTemporaryCopy(const char* data, std::size_t length) {
    std::string folder = platform::PrivateTempDirectory();
    if (folder.empty())
        return;
    std::string path = platform::JoinPath(folder, kTemporaryCopyName);
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    fchmod(fd, 0600);
    // The result is dropped: nothing depends on the copy.
    platform::WriteAll(fd, std::string_view(data, length));
    ::close(fd);
}

// A port that went away during the job (its adapter unplugged), with the
// hint line the other port messages have.
std::string GoneText() {
    return platform::LoadString(kNoPortText) + "\r\n\r\n" + platform::DeviceMissingHint();
}

std::string OpenFailureText(platform::SerialError error, const std::string& devicePath,
                            const std::string& busyWhy) {
    // A port that is not there reads as one that has gone.
    if (error == platform::SerialError::NotFound)
        return GoneText();
    std::string text = platform::LoadString(kNoPortText);
    // One more line that says what to do about it on Linux.
    if (error == platform::SerialError::AccessDenied)
        text += "\r\n\r\n" + platform::DeviceAccessHint(devicePath);
    else if (error == platform::SerialError::InUse)
        text += "\r\n\r\n" + platform::DeviceInUseHint(devicePath, busyWhy);
    else if (error == platform::SerialError::NotSerial)
        text += "\r\n\r\n" + platform::DeviceNotSerialHint(devicePath);
    return text;
}

class Worker {
public:
    explicit Worker(std::unique_ptr<TransmitJob> job)
        : job_(std::move(job)), rows_(*job_->Rows), index_(job_->PortIndex) {
        result_.Length = job_->Length;
    }

    void Run() {
        // The device the row was discovered at, never another one that
        // answers to the row's name now, nor another port that has taken
        // the device's path since.
        const std::string& devicePath = rows_[index_].DevicePath;
        platform::SerialError openError = platform::SerialError::NotFound;
        std::string busyWhy;
        if (platform::IsPresentAs(rows_[index_].PortName, devicePath, rows_[index_].DeviceIdentity))
            port_ = platform::SerialPort::Open(devicePath, openError, &busyWhy);
        if (port_) {
            rows_[index_].OpenPort.store(port_.get());
            // Results dropped on purpose: on a port just opened these fail
            // only once its device has gone (the table's rates are all
            // speeds the port takes), and the first write then says so.
            platform::SerialState state;
            (void)port_->GetState(state);
            (void)port_->SetState(LineSettings(state, job_->BaudRate));
            (void)port_->Purge(platform::kPurgeAll);
            (void)port_->SetTimeouts(kTimeouts);
            writeEvent_ = platform::CreateNamedEvent("", true);
        }
        WriteTemporaryCopy(job_->Buffer.Data(), job_->Length);
        if (port_) {
            result_.How = JobEnd::Sent;
            WriteLoop();
        } else {
            result_.How = JobEnd::NotOpened;
            ShowWarning(OpenFailureText(openError, devicePath, busyWhy));
        }
        CleanUp();
    }

private:
    void Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
        if (job_->NotifyWindow)
            job_->NotifyWindow->SendMessage(message, wParam, lParam);
    }

    bool CancelAsked() const { return job_->CancelEvent && job_->CancelEvent->IsSet(); }

    void Fail(const std::string& text) {
        result_.How = JobEnd::PortFailed;
        ShowWarning(text);
    }

    void WriteLoop() {
        const std::uint32_t length = job_->Length;
        while (sent_ < length) {
            // A write that completed at once never waited on the cancel
            // event: look at it before handing over the next chunk.
            if (CancelAsked()) {
                CancelPath();
                return;
            }
            const std::uint32_t request = std::min(length - sent_, kChunkSize);
            std::size_t written = 0;
            platform::SerialError started =
                port_->Write(job_->Buffer.Data() + sent_, request, written, writeEvent_);
            if (started == platform::SerialError::None) {
                Advance(written);
                continue;
            }
            if (started != platform::SerialError::IoPending) {
                Fail(started == platform::SerialError::Gone
                         ? GoneText()
                         : platform::LoadString(kUnexpectedErrorText));
                return;
            }
            if (!WaitForWrite(true))
                return;
        }
    }

    // Waits for the pending write, reporting progress as it goes; a cancel
    // (when cancellable) takes the cancel path. False when the job ends here.
    bool WaitForWrite(bool cancellable) {
        writing_ = true;
        for (;;) {
            const platform::Event* cancel = cancellable ? job_->CancelEvent.get() : nullptr;
            int signalled = cancel ? platform::WaitAny({writeEvent_.get(), cancel},
                                                       static_cast<int>(kProgressPeriodMs))
                                   : platform::WaitAny({writeEvent_.get()},
                                                       static_cast<int>(kProgressPeriodMs));
            if (signalled == platform::kWaitTimeout) {
                std::size_t soFar = 0;
                if (port_->GetOverlappedResult(soFar, false) == platform::SerialError::IoIncomplete)
                    ReportProgress(sent_ + static_cast<std::uint32_t>(soFar));
                if (!cancellable && LineStaysHeldNow())
                    return false;
                continue;
            }
            if (signalled == 1) {
                CancelPath();
                return false;
            }
            if (signalled != 0) {
                Fail(kUnknownErrorText);
                return false;
            }
            std::size_t written = 0;
            const platform::SerialError ended = port_->GetOverlappedResult(written, true);
            writing_ = false;
            Advance(written); // also what a failed write handed over before it failed
            if (ended != platform::SerialError::None) {
                Fail(GoneText());
                return false;
            }
            return true;
        }
    }

    void Advance(std::size_t written) {
        sent_ += static_cast<std::uint32_t>(written);
        ReportProgress(sent_);
    }

    // Reports the share of the job the line has taken, when it moved.
    void ReportProgress(std::uint32_t sent) {
        if (sent == reported_)
            return;
        reported_ = sent;
        const std::uint32_t length = job_->Length;
        unsigned percent = static_cast<unsigned>(static_cast<double>(sent) / length * 100.0);
        Send(platform::WM_TX_PROGRESS, static_cast<std::uintptr_t>(index_),
             platform::MakeProgressParam(percent));
    }

    // Whether the machine's hold, at a cancel, is the operator's: it lasts
    // longer than the machine's own pauses, or the operator cancels again
    // meanwhile. A wait that the operator would notice is said in the
    // window's status.
    bool LineStaysHeldNow() {
        HoldWatch watch;
        watch.Again = job_->CancelEvent.get();
        watch.NoticeAfter = std::chrono::milliseconds(kWaitNoticeMs);
        watch.OnNotice = [this] { ShowWaitingForMachine(); };
        return LineStaysHeld(*port_, std::chrono::milliseconds(kMinHoldMs),
                             std::chrono::milliseconds(kMaxHoldMs),
                             std::chrono::milliseconds(kHoldPollMs), watch);
    }

    void ShowWaitingForMachine() {
        if (waitShown_)
            return;
        waitShown_ = true;
        Send(platform::WM_TX_STATUS, kWaitingForMachineStatus,
             reinterpret_cast<std::intptr_t>(kWaitingForMachineText));
    }

    // Ends the pending write (if any) where it is: what it handed to the
    // device counts as sent.
    void StopWriting() {
        if (!writing_)
            return;
        writing_ = false;
        // Dropped on purpose: the pending write ends also on a port that
        // has gone.
        (void)port_->Purge(platform::kPurgeTxAbort);
        std::size_t written = 0;
        (void)port_->GetOverlappedResult(written, true); // Aborted (or ended) with its count
        sent_ += static_cast<std::uint32_t>(written);
    }

    // From the moment the cancel is seen the pending write ends. While the
    // line flows, the rest of the block being sent still goes out, so the
    // machine is left at a block end. A cancel never drops a line the
    // machine is holding: the operator is asked to stop the machine, no
    // further byte goes out, and the port is released only after the hold
    // has ended and the machine has had a moment to settle. An XOFF that
    // the machine lifts within its own pace was its flow control; a cancel
    // asked again while the worker waits for that takes the hold for the
    // operator's.
    void CancelPath() {
        StopWriting();
        result_.How = JobEnd::Cancelled;
        if (job_->CancelEvent)
            job_->CancelEvent->Reset(); // this cancel is seen: the next one is another
        if (!LineStaysHeldNow() && FinishBlock())
            return;
        if (result_.How == JobEnd::PortFailed)
            return;
        result_.How = JobEnd::CancelledWhileHeld;
        const std::string stopNow = platform::LoadString(kStopEngraverText);
        Send(platform::WM_TX_STATUS, kStopMachineStatus,
             reinterpret_cast<std::intptr_t>(stopNow.c_str()));
        ShowWarning(stopNow);
        // A cancel asked again from here on (Ctrl-C, the close button)
        // ends the wait: the machine may never let go.
        if (job_->CancelEvent)
            job_->CancelEvent->Reset();
        if (!WaitWhileHeld(*port_, std::chrono::milliseconds(kHoldPollMs),
                           job_->CancelEvent.get())) {
            result_.How = JobEnd::AbandonedWhileHeld;
            ShowWarning(platform::FormatString(kAbandonedWhileHeldText,
                                               std::to_string(job_->Length - sent_)));
            return;
        }
        const std::string stopped = platform::LoadString(kEngraverStoppedText);
        Send(platform::WM_TX_STATUS, 0, reinterpret_cast<std::intptr_t>(stopped.c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(kStoppedPauseMs));
    }

    // Sends the rest of the block that the cancel fell into. False when the
    // machine took to holding the line meanwhile (the rest then stays
    // unsent) or the port failed.
    bool FinishBlock() {
        const std::uint32_t end = BlockEnd(job_->Buffer.Data(), job_->Length, sent_);
        while (sent_ < end) {
            std::size_t written = 0;
            platform::SerialError started =
                port_->Write(job_->Buffer.Data() + sent_, end - sent_, written, writeEvent_);
            if (started == platform::SerialError::None) {
                Advance(written);
                continue;
            }
            if (started != platform::SerialError::IoPending) {
                Fail(GoneText());
                return false;
            }
            if (!WaitForWrite(false)) {
                StopWriting();
                return false;
            }
        }
        return true;
    }

    void CleanUp() {
        if (port_) {
            // Dropped on purpose: a port that has gone has nothing to purge.
            (void)port_->Purge(platform::kPurgeAll);
            writeEvent_.reset();
            job_->CancelEvent.reset();
            port_.reset();
        }
        job_->CancelEvent.reset();
        result_.Sent = sent_;
        {
            std::lock_guard guard(rows_.ResultsLock);
            rows_[index_].Result = result_;
        }
        rows_[index_].OpenPort.store(nullptr);
        rows_[index_].RunningJob.store(nullptr);
        job_->Buffer.Free();
        // The notify window learns the result too, before the final report,
        // so a job log can record it wherever the job's window goes.
        Send(platform::WM_TX_RESULT, static_cast<std::uintptr_t>(index_),
             reinterpret_cast<std::intptr_t>(&result_));
        Send(platform::WM_TX_PROGRESS, static_cast<std::uintptr_t>(index_), 0);
    }

    std::unique_ptr<TransmitJob> job_;
    PortTable::Rows& rows_;
    const int index_;
    std::unique_ptr<platform::SerialPort> port_;
    platform::EventHandle writeEvent_;
    std::uint32_t sent_ = 0;
    std::uint32_t reported_ = 0;
    bool writing_ = false;   // a write is pending: its bytes are not in sent_ yet
    bool waitShown_ = false; // the window was told that the cancel waits for the machine
    TransmitResult result_;
};

} // namespace

void TransmitWorker(TransmitJob* job) { Worker(std::unique_ptr<TransmitJob>(job)).Run(); }

} // namespace serial
