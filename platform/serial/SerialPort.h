#pragma once

#include "platform/serial/Event.h"
#include "platform/serial/SerialTypes.h"
#include "platform/serial/UucpLock.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// One open serial port (a real tty device or a pty), written to with
// overlapped writes and paced by the far end with XON/XOFF.
//
// Flow control is done here, not by the kernel: the kernel's IXON is off, the
// port's own thread reads every byte that arrives and keeps the hold state
// (XOFF seen, no XON since). That gives an exact answer to "is output held
// now" (ClearCommError), which the kernel cannot give. To bound what still
// goes out after an XOFF, the thread hands the device at most kBurstBytes
// ahead of the line: it paces writes at the line rate (baud / bits per
// character) and keeps the kernel's output queue (TIOCOUTQ) below
// kQueueLimit. A pty has no output queue to query, so the pacing alone keeps
// its buffer short there.
//
// Open is exclusive: a port that another program has locked (a UUCP lock
// file of a living process, flock) or made exclusive (TIOCEXCL) is InUse,
// and this port takes all three in turn. On a real serial device it also
// asks the driver for low latency (ASYNC_LOW_LATENCY), as the XON/XOFF done
// here reacts only as fast as received bytes reach us; a pty or a driver
// that refuses keeps its latency. Closing puts the device's line settings
// and serial flags back as they were at the open.
//
// Threads: the port belongs to one owner (the worker that opened it), which
// writes and purges; every member takes the port's lock, so another thread
// may also ask for the status (ClearCommError) at any time. The port's own
// thread only reads the flow control bytes, completes writes and signals
// their events. A write's buffer must stay valid until the write has
// completed (GetOverlappedResult no longer returns IoIncomplete).
//
// Errors: every call reports how it ended as a SerialError, None for
// success; Gone from the moment the device has vanished or hung up. Nothing
// here throws but std::bad_alloc: a port thread that cannot be started is
// a failed Open (Other).
class SerialPort {
public:
    // Bytes handed to the device ahead of the line, at most.
    static constexpr std::size_t kBurstBytes = 48;
    // Fewest bytes handed over in one write, unless fewer are left.
    static constexpr std::size_t kMinWriteBytes = 32;
    // Longest kernel output queue (bytes) after a write.
    static constexpr std::size_t kQueueLimit = 48;

    // Opens and locks the device and puts it in raw mode (speed and framing
    // as they were). Returns null and sets error on failure; for InUse,
    // busyWhy (when given) says what was found: a lock file and its owner,
    // another's flock, the exclusive mark, a busy device.
    static std::unique_ptr<SerialPort> Open(const std::string& devicePath, SerialError& error,
                                            std::string* busyWhy = nullptr);

    // Aborts a pending write (its event is signalled), stops the port's
    // thread and closes the device.
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    const std::string& DevicePath() const { return path_; }

    // The line settings in force (state is filled also once Gone). SetState
    // changes nothing for a speed or framing it cannot set: InvalidArgument
    // for one outside SerialState's range or the speeds of termios, Other
    // when the device refuses it.
    SerialError GetState(SerialState& state) const;
    SerialError SetState(const SerialState& state);

    // Replaces the whole record, also once Gone (and then says so).
    SerialError SetTimeouts(const SerialTimeouts& timeouts);

    // kPurgeTxAbort ends a pending write with Aborted; kPurgeRxClear
    // discards the kernel's input queue; kPurgeTxClear discards its output
    // queue unless all that is queued belongs to writes that completed (those
    // bytes count as sent and still reach the line, also after the port is
    // closed). The hold state is kept: XOFF is the far end's to lift. Once
    // Gone only kPurgeTxAbort still acts (the pending write ends).
    SerialError Purge(unsigned flags);

    // Starts writing size bytes. Returns None when they were all handed to
    // the device at once (written = size), IoPending when the write goes on
    // (done is reset now and signalled when it ends), or the failure (Gone
    // once the device has vanished, InvalidArgument while another write is
    // pending). A size of 0 completes at once.
    SerialError Write(const char* data, std::size_t size, std::size_t& written, EventHandle done);

    // Result of the last write: None with the bytes written (fewer than asked
    // only when the write time-out expired), IoIncomplete while it runs and
    // wait is false, or the failure (Gone, Aborted). With wait, blocks until
    // the write has ended.
    SerialError GetOverlappedResult(std::size_t& written, bool wait);

    // Status and error word (always 0: no line errors are tracked); Gone,
    // with an empty status, once the device has vanished.
    SerialError ClearCommError(std::uint32_t& errors, SerialStatus& status);

private:
    using Clock = std::chrono::steady_clock;

    struct Saved;

    SerialPort(std::string path, int fd, int wakeFd);
    void RestoreDevice();
    void Run();
    void Wake();
    // The helpers below run with lock_ held.
    void Complete(SerialError result);
    void MarkGone();
    bool OutputHeld() const { return held_ && state_.FlowControl == SerialFlowControl::XonXoff; }
    void Refill(Clock::time_point now);
    // One step of the pending write; waitUs becomes how long, in
    // microseconds, the thread may sleep before the next (-1: until woken).
    void TryWrite(Clock::time_point now, bool& wantWritable, int& waitUs);
    void ReadInput();
    double BytesPerSecond() const;

    const std::string path_;
    const int fd_;
    const int wakeFd_;
    // What the device had before the open, to put back at the close, and
    // the lock file held while the port is open.
    std::unique_ptr<Saved> saved_;
    std::unique_ptr<UucpLock> uucpLock_;

    mutable std::mutex lock_;
    std::condition_variable ended_;
    bool stop_ = false;
    bool gone_ = false;
    bool held_ = false;
    Clock::time_point heldSince_;    // while held_
    Clock::duration longestPause_{}; // of the holds that ended by XON
    std::uint32_t pausesEnded_ = 0;  // holds that ended by XON
    SerialState state_;
    SerialTimeouts timeouts_;

    // The write in progress, or the last one's result.
    bool pending_ = false;
    // Whether the output queue may hold bytes that are not of completed
    // writes: an aborted write's. What is queued when the port is opened is
    // the tail of the previous job, which that job already counted as sent,
    // so a purge at the start of the next job must let it go out.
    bool unsentQueued_ = false;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t done_ = 0;
    SerialError result_ = SerialError::None;
    EventHandle doneEvent_;
    bool hasDeadline_ = false;
    Clock::time_point deadline_;

    // Pacing: bytes that may go to the device now, refilled at the line rate
    // and capped at kBurstBytes.
    double credit_ = static_cast<double>(kBurstBytes);
    Clock::time_point refilled_;

    std::thread thread_;
};

} // namespace platform
