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
#include "serial/LineStaysHeld.h"
#include "serial/TransmitJob.h"
#include "serial/TransmitResult.h"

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
    state.Parity = 0;
    state.StopBits = 0;
    state.OutX = true;
    state.XonChar = 0x11;
    state.XoffChar = 0x13;
    return state;
}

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

std::string OpenFailureText(platform::SerialError error, const std::string& devicePath) {
    std::string text = platform::LoadString(kNoPortText);
    // One more line that says what to do about it on Linux.
    if (error == platform::SerialError::AccessDenied)
        text += "\r\n\r\n" + platform::DeviceAccessHint(devicePath);
    else if (error == platform::SerialError::InUse)
        text += "\r\n\r\n" + platform::DeviceInUseHint(devicePath);
    else if (error == platform::SerialError::NotFound)
        text += "\r\n\r\n" + platform::DeviceMissingHint();
    else if (error == platform::SerialError::NotSerial)
        text += "\r\n\r\n" + platform::DeviceNotSerialHint(devicePath);
    return text;
}

class Worker {
public:
    explicit Worker(std::unique_ptr<TransmitJob> job)
        : job_(std::move(job)), rows_(*job_->Rows), index_(job_->PortIndex) {}

    void Run() {
        // The device the row was discovered at, never another one that
        // answers to the row's name now, nor another port that has taken
        // the device's path since.
        const std::string& devicePath = rows_.DevicePaths[index_];
        platform::SerialError openError = platform::SerialError::NotFound;
        if (platform::IsPresentAs(rows_.PortNames[index_], devicePath))
            port_ = platform::SerialPort::Open(devicePath, openError);
        if (port_) {
            rows_.PortHandles[index_].store(port_.get());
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
            WriteLoop();
        } else {
            end_ = TransmitEnd::NotOpened;
            ShowWarning(OpenFailureText(openError, devicePath));
        }
        CleanUp();
    }

private:
    void Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
        if (job_->NotifyWindow)
            job_->NotifyWindow->SendMessage(message, wParam, lParam);
    }

    void WriteLoop() {
        const std::uint32_t length = job_->Length;
        std::uint32_t request = length <= kChunkSize ? length : kChunkSize;
        while (sent_ < length) {
            // A write that completed at once never waited on the cancel
            // event: look at it before handing over the next chunk.
            if (job_->CancelEvent && job_->CancelEvent->IsSet()) {
                end_ = TransmitEnd::Cancelled;
                CancelPath();
                return;
            }
            std::size_t written = 0;
            platform::SerialError started =
                port_->Write(job_->Buffer.Data() + sent_, request, written, writeEvent_);
            if (started == platform::SerialError::None) {
                Advance(written, request);
                continue;
            }
            if (started != platform::SerialError::IoPending) {
                end_ = started == platform::SerialError::Gone ? TransmitEnd::PortGone
                                                              : TransmitEnd::Failed;
                ShowWarning(platform::LoadString(
                    started == platform::SerialError::Gone ? kNoPortText : kUnexpectedErrorText));
                return;
            }
            int signalled = platform::WaitAny({job_->CancelEvent.get(), writeEvent_.get()},
                                              platform::kInfinite);
            if (signalled == 0) {
                end_ = TransmitEnd::Cancelled;
                CancelPath();
                return;
            }
            if (signalled != 1) {
                end_ = TransmitEnd::Failed;
                ShowWarning(kUnknownErrorText);
                return;
            }
            if (port_->GetOverlappedResult(written, true) != platform::SerialError::None) {
                end_ = TransmitEnd::PortGone;
                ShowWarning(platform::LoadString(kNoPortText));
                return;
            }
            Advance(written, request);
        }
    }

    void Advance(std::size_t written, std::uint32_t& request) {
        const std::uint32_t length = job_->Length;
        sent_ += static_cast<std::uint32_t>(written);
        if (length - sent_ < request)
            request = length - sent_;
        unsigned percent = static_cast<unsigned>(static_cast<double>(sent_) / length * 100.0);
        Send(platform::WM_TX_PROGRESS, static_cast<std::uintptr_t>(index_),
             platform::MakeProgressParam(percent));
    }

    // From the moment the cancel is seen no further byte of the job goes to
    // the device: the pending write ends here, so what the machine receives
    // after it releases its hold is at most what the kernel already had.
    // A cancel never drops a line the machine is holding: the operator is
    // asked to stop the machine, and the port is released only after the
    // hold has ended and the machine has had a moment to settle. An XOFF
    // that the machine lifts within a moment was its flow control, and
    // asks nothing.
    void CancelPath() {
        // Dropped on purpose: the pending write ends also on a port that
        // has gone, and LineStaysHeld finds no hold there.
        (void)port_->Purge(platform::kPurgeTxAbort);
        if (!LineStaysHeld(*port_, std::chrono::milliseconds(kFlowControlGraceMs),
                           std::chrono::milliseconds(kHoldPollMs)))
            return;
        const std::string stopNow = platform::LoadString(kStopEngraverText);
        Send(platform::WM_TX_STATUS, 1, reinterpret_cast<std::intptr_t>(stopNow.c_str()));
        ShowWarning(stopNow);
        WaitWhileHeld(*port_, std::chrono::milliseconds(kHoldPollMs));
        const std::string stopped = platform::LoadString(kEngraverStoppedText);
        Send(platform::WM_TX_STATUS, 0, reinterpret_cast<std::intptr_t>(stopped.c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(kStoppedPauseMs));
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
        rows_.PortHandles[index_].store(nullptr);
        rows_.ThreadHandles[index_].store(nullptr);
        job_->Buffer.Free();
        const TransmitResult result{end_, sent_, job_->Length};
        Send(platform::WM_TX_RESULT, static_cast<std::uintptr_t>(index_),
             reinterpret_cast<std::intptr_t>(&result));
        Send(platform::WM_TX_PROGRESS, static_cast<std::uintptr_t>(index_), 0);
    }

    std::unique_ptr<TransmitJob> job_;
    PortTable::Rows& rows_;
    const int index_;
    std::unique_ptr<platform::SerialPort> port_;
    platform::EventHandle writeEvent_;
    std::uint32_t sent_ = 0;
    // Done unless a step above says otherwise.
    TransmitEnd end_ = TransmitEnd::Done;
};

} // namespace

void TransmitWorker(TransmitJob* job) { Worker(std::unique_ptr<TransmitJob>(job)).Run(); }

} // namespace serial
