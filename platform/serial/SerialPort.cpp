#include "platform/serial/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/serial.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

struct Speed {
    std::uint32_t Baud;
    speed_t Code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1500000, B1500000},
    {2000000, B2000000}, {3000000, B3000000}, {4000000, B4000000},
};

std::optional<speed_t> SpeedCode(std::uint32_t baud) {
    for (const Speed& speed : kSpeeds)
        if (speed.Baud == baud)
            return speed.Code;
    return std::nullopt;
}

std::uint32_t BaudOf(speed_t code) {
    for (const Speed& speed : kSpeeds)
        if (speed.Code == code)
            return speed.Baud;
    return 9600;
}

SerialError OpenFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
        return SerialError::NotFound;
    case EBUSY:
        return SerialError::InUse;
    case EACCES:
    case EPERM:
    case EROFS:
        return SerialError::AccessDenied;
    default:
        return SerialError::Other;
    }
}

void StateFromTermios(const termios& tio, SerialState& state) {
    state.BaudRate = BaudOf(cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        state.ByteSize = 5;
        break;
    case CS6:
        state.ByteSize = 6;
        break;
    case CS7:
        state.ByteSize = 7;
        break;
    default:
        state.ByteSize = 8;
        break;
    }
    state.Parity = !(tio.c_cflag & PARENB)  ? SerialParity::None
                   : (tio.c_cflag & PARODD) ? SerialParity::Odd
                                            : SerialParity::Even;
    state.StopBits = (tio.c_cflag & CSTOPB) ? SerialStopBits::Two : SerialStopBits::One;
}

} // namespace

struct SerialPort::Saved {
    termios Line{};
    bool HasSerial = false; // Serial was changed and is to be put back
    serial_struct Serial{};
};

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& devicePath, SerialError& error,
                                             std::string* busyWhy) {
    auto busy = [&](const std::string& why) {
        if (busyWhy)
            *busyWhy = why;
        error = SerialError::InUse;
    };
    // The lock file first: a device that another program has is not even
    // opened (an open may already change its modem lines).
    std::unique_ptr<UucpLock> uucpLock;
    std::string lockHolder;
    if (UucpLock::Take(devicePath, uucpLock, &lockHolder) == UucpLock::Outcome::InUse) {
        busy(lockHolder);
        return nullptr;
    }
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        error = OpenFailure(why);
        if (why == EBUSY)
            busy("the device refused a second opener (exclusive, EBUSY)");
        return nullptr;
    }
    auto fail = [&](SerialError why) {
        ::close(fd);
        error = why;
        return nullptr;
    };
    termios tio{};
    if (!isatty(fd) || tcgetattr(fd, &tio) != 0)
        return fail(SerialError::NotSerial);
    // Someone else made the device exclusive (root may open it anyway), or
    // holds the conventional advisory lock on it: the port is in use.
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
        busy("it is marked for one program only (TIOCEXCL), and no lock file names one");
        return fail(SerialError::InUse);
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return fail(SerialError::Other);
        busy("another program holds its advisory lock (flock)");
        return fail(SerialError::InUse);
    }
    // Dropped on purpose: without the exclusive mark the lock file and flock
    // still keep other programs out.
    ioctl(fd, TIOCEXCL);

    auto saved = std::make_unique<Saved>();
    saved->Line = tio;
    // Low latency where the driver has serial flags (a pty has none, and
    // some drivers refuse it: both keep what they have).
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0 && !(serial.flags & ASYNC_LOW_LATENCY)) {
        saved->Serial = serial;
        serial.flags |= ASYNC_LOW_LATENCY;
        saved->HasSerial = ioctl(fd, TIOCSSERIAL, &serial) == 0;
    }

    // Raw bytes both ways; the kernel does no flow control (that is ours), and
    // a read returns at least one byte, so 0 means the line was hung up.
    tio.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~CRTSCTS;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    // Dropped on purpose while undoing: the open fails whatever these say.
    auto undo = [&](SerialError why) {
        if (saved->HasSerial)
            ioctl(fd, TIOCSSERIAL, &saved->Serial);
        tcsetattr(fd, TCSANOW, &saved->Line);
        ioctl(fd, TIOCNXCL);
        return fail(why);
    };
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return undo(SerialError::NotSerial);
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
        return undo(SerialError::Other);
    std::unique_ptr<SerialPort> port(new SerialPort(devicePath, fd, wake));
    port->saved_ = std::move(saved);
    port->uucpLock_ = std::move(uucpLock);
    StateFromTermios(tio, port->state_);
    try {
        port->thread_ = std::thread(&SerialPort::Run, port.get());
    } catch (const std::system_error&) {
        // No thread to be had (the system's limit): the port closes again,
        // the device put back as it was.
        error = SerialError::Other;
        return nullptr;
    }
    error = SerialError::None;
    return port;
}

SerialPort::SerialPort(std::string path, int fd, int wakeFd)
    : path_(std::move(path)), fd_(fd), wakeFd_(wakeFd), refilled_(Clock::now()) {}

SerialPort::~SerialPort() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
        if (pending_)
            Complete(SerialError::Aborted);
    }
    Wake();
    if (thread_.joinable())
        thread_.join();
    RestoreDevice();
    // The exclusive mark outlives this descriptor when another one (a pty's
    // far end, for one) keeps the device open, so take it off before closing
    // (dropped on purpose: the port closes whatever it says).
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    ::close(wakeFd_);
    uucpLock_.reset(); // the device is free only now
}

void SerialPort::RestoreDevice() {
    if (!saved_ || gone_)
        return;
    // The bytes still queued were sent at the port's speed and framing: let
    // them reach the line first, for as long as they take there and a
    // little more (a line held by the hardware does not keep us).
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
        const auto end =
            Clock::now() +
            std::chrono::milliseconds(100 + static_cast<long>(queued / BytesPerSecond() * 1000));
        while (Clock::now() < end && ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Dropped on purpose: the port closes whatever these say.
    if (saved_->HasSerial)
        ioctl(fd_, TIOCSSERIAL, &saved_->Serial);
    tcsetattr(fd_, TCSANOW, &saved_->Line);
}

SerialError SerialPort::GetState(SerialState& state) const {
    std::lock_guard guard(lock_);
    state = state_;
    return gone_ ? SerialError::Gone : SerialError::None;
}

SerialError SerialPort::SetState(const SerialState& state) {
    std::optional<speed_t> speed = SpeedCode(state.BaudRate);
    if (!speed || state.ByteSize < 5 || state.ByteSize > 8 || state.Parity > SerialParity::Even ||
        state.StopBits > SerialStopBits::Two || state.FlowControl > SerialFlowControl::XonXoff)
        return SerialError::InvalidArgument;
    std::lock_guard guard(lock_);
    if (gone_)
        return SerialError::Gone;
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0)
        return SerialError::Other;
    constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag = (tio.c_cflag & ~(CSIZE | PARENB | PARODD | CSTOPB)) | kSizes[state.ByteSize - 5];
    if (state.Parity != SerialParity::None)
        tio.c_cflag |= PARENB | (state.Parity == SerialParity::Odd ? PARODD : 0);
    if (state.StopBits == SerialStopBits::Two)
        tio.c_cflag |= CSTOPB;
    cfsetispeed(&tio, *speed);
    cfsetospeed(&tio, *speed);
    if (tcsetattr(fd_, TCSANOW, &tio) != 0)
        return SerialError::Other;
    state_ = state;
    return SerialError::None;
}

SerialError SerialPort::SetTimeouts(const SerialTimeouts& timeouts) {
    std::lock_guard guard(lock_);
    timeouts_ = timeouts;
    return gone_ ? SerialError::Gone : SerialError::None;
}

SerialError SerialPort::Purge(unsigned flags) {
    std::lock_guard guard(lock_);
    if ((flags & kPurgeTxAbort) && pending_)
        Complete(SerialError::Aborted);
    if (gone_)
        return SerialError::Gone;
    // Dropped on purpose: a flush fails only on a device that has gone,
    // which the port's thread notices and reports.
    if ((flags & kPurgeTxClear) && unsentQueued_) {
        tcflush(fd_, TCOFLUSH);
        unsentQueued_ = false;
    }
    if (flags & kPurgeRxClear)
        tcflush(fd_, TCIFLUSH);
    return SerialError::None;
}

SerialError SerialPort::Write(const char* data, std::size_t size, std::size_t& written,
                              EventHandle done) {
    written = 0;
    std::lock_guard guard(lock_);
    if (pending_)
        return SerialError::InvalidArgument;
    if (gone_)
        return SerialError::Gone;
    if (done)
        done->Reset();
    unsentQueued_ = true; // until this write completes
    data_ = data;
    size_ = size;
    done_ = 0;
    result_ = SerialError::None;
    doneEvent_ = std::move(done);
    pending_ = true;
    const Clock::time_point now = Clock::now();
    std::uint64_t limitMs = std::uint64_t(timeouts_.WriteTotalTimeoutMultiplier) * size +
                            timeouts_.WriteTotalTimeoutConstant;
    hasDeadline_ = limitMs != 0;
    if (hasDeadline_)
        deadline_ = now + std::chrono::milliseconds(limitMs);
    if (size == 0) {
        Complete(SerialError::None);
        return SerialError::None;
    }

    // What fits in the pacing credit and the queue goes out right here, so a
    // short write completes at once.
    Refill(now);
    if (!OutputHeld()) {
        int queued = 0;
        if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0)
            queued = 0;
        std::size_t room = std::size_t(queued) >= kQueueLimit ? 0 : kQueueLimit - queued;
        if (size <= room && static_cast<double>(size) <= credit_) {
            ssize_t n = ::write(fd_, data, size);
            if (n > 0) {
                done_ = static_cast<std::size_t>(n);
                credit_ -= static_cast<double>(n);
            }
            if (done_ == size_) {
                Complete(SerialError::None);
                written = size;
                return SerialError::None;
            }
        }
    }
    Wake();
    return SerialError::IoPending;
}

SerialError SerialPort::GetOverlappedResult(std::size_t& written, bool wait) {
    std::unique_lock guard(lock_);
    if (pending_ && !wait) {
        written = done_;
        return SerialError::IoIncomplete;
    }
    ended_.wait(guard, [this] { return !pending_; });
    written = done_;
    return result_;
}

SerialError SerialPort::ClearCommError(std::uint32_t& errors, SerialStatus& status) {
    errors = 0;
    status = SerialStatus{};
    std::lock_guard guard(lock_);
    if (gone_)
        return SerialError::Gone;
    status.XoffHold = OutputHeld();
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    if (status.XoffHold)
        status.HeldForMs = static_cast<std::uint32_t>(
            duration_cast<milliseconds>(Clock::now() - heldSince_).count());
    status.LongestPauseMs =
        static_cast<std::uint32_t>(duration_cast<milliseconds>(longestPause_).count());
    status.PausesEnded = pausesEnded_;
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0)
        queued = 0;
    status.OutQueue = static_cast<std::uint32_t>((pending_ ? size_ - done_ : 0) + queued);
    return SerialError::None;
}

void SerialPort::Wake() {
    std::uint64_t one = 1;
    // Dropped on purpose: a full counter already wakes the thread.
    [[maybe_unused]] ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
}

void SerialPort::Complete(SerialError result) {
    pending_ = false;
    unsentQueued_ = result != SerialError::None;
    result_ = result;
    if (doneEvent_) {
        doneEvent_->Set();
        doneEvent_.reset();
    }
    ended_.notify_all();
}

void SerialPort::MarkGone() {
    gone_ = true;
    held_ = false;
    if (pending_)
        Complete(SerialError::Gone);
}

double SerialPort::BytesPerSecond() const {
    // Start bit, data bits, parity bit, stop bits.
    unsigned bits = 1u + state_.ByteSize + (state_.Parity != SerialParity::None ? 1u : 0u) +
                    (state_.StopBits == SerialStopBits::Two ? 2u : 1u);
    return std::max(1.0, static_cast<double>(state_.BaudRate) / bits);
}

void SerialPort::Refill(Clock::time_point now) {
    double seconds = std::chrono::duration<double>(now - refilled_).count();
    credit_ = std::min(static_cast<double>(kBurstBytes), credit_ + seconds * BytesPerSecond());
    refilled_ = now;
}

// One step of the pending write: hands over what the credit and the queue
// allow, and says how long the thread may sleep before the next step.
void SerialPort::TryWrite(Clock::time_point now, bool& wantWritable, int& waitUs) {
    if (!pending_)
        return;
    if (gone_) {
        Complete(SerialError::Gone);
        return;
    }
    if (hasDeadline_ && now >= deadline_) {
        Complete(SerialError::None);
        return;
    }
    auto limitWait = [&waitUs](std::int64_t us) {
        us = std::max<std::int64_t>(us, 0);
        if (waitUs < 0 || us < waitUs)
            waitUs = static_cast<int>(std::min<std::int64_t>(us, 1'000'000'000));
    };
    if (hasDeadline_)
        limitWait(std::chrono::ceil<std::chrono::microseconds>(deadline_ - now).count());
    if (OutputHeld())
        return; // the next XON arrives as input and wakes the thread
    const std::size_t left = size_ - done_;
    const std::size_t needed = std::min(kMinWriteBytes, left);
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0)
        queued = 0;
    const std::size_t room = std::size_t(queued) >= kQueueLimit ? 0 : kQueueLimit - queued;
    const std::size_t allowed = std::min({static_cast<std::size_t>(credit_), left, room});
    std::size_t roomLeft = room;
    if (allowed >= needed) {
        ssize_t n = ::write(fd_, data_ + done_, allowed);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wantWritable = true;
            return;
        }
        if (n < 0 && errno == EINTR) {
            limitWait(0);
            return;
        }
        if (n <= 0) {
            MarkGone();
            return;
        }
        done_ += static_cast<std::size_t>(n);
        credit_ -= static_cast<double>(n);
        roomLeft -= std::min(roomLeft, static_cast<std::size_t>(n));
        if (done_ == size_) {
            Complete(SerialError::None);
            return;
        }
    }
    // Sleep until the line has room for the next batch (the credit refills
    // and the device's queue drains at the line rate): one wake-up per write
    // keeps the port's thread cheap.
    const double next = static_cast<double>(std::min(kMinWriteBytes, size_ - done_));
    const double missing = std::max(next - credit_, next - static_cast<double>(roomLeft));
    limitWait(missing > 0 ? static_cast<std::int64_t>(missing / BytesPerSecond() * 1e6) + 1 : 0);
}

void SerialPort::ReadInput() {
    char bytes[256];
    for (;;) {
        ssize_t n = ::read(fd_, bytes, sizeof bytes);
        if (n > 0) {
            const Clock::time_point now = Clock::now();
            for (ssize_t i = 0; i < n; ++i) {
                if (bytes[i] == state_.XoffChar && !held_) {
                    held_ = true;
                    heldSince_ = now;
                } else if (bytes[i] == state_.XonChar && held_) {
                    held_ = false;
                    longestPause_ = std::max(longestPause_, now - heldSince_);
                    ++pausesEnded_;
                }
            }
            if (static_cast<std::size_t>(n) < sizeof bytes)
                return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n < 0 && errno == EINTR)
            continue;
        MarkGone(); // 0: hung up; EIO: the far end or the device is gone
        return;
    }
}

void SerialPort::Run() {
    std::unique_lock guard(lock_);
    while (!stop_) {
        const Clock::time_point now = Clock::now();
        Refill(now);
        bool wantWritable = false;
        int waitUs = -1;
        TryWrite(now, wantWritable, waitUs);

        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
        if (wantWritable)
            fds[1].events |= POLLOUT;
        const nfds_t count = gone_ ? 1 : 2;
        timespec timeout{};
        if (waitUs >= 0) {
            timeout.tv_sec = waitUs / 1'000'000;
            timeout.tv_nsec = static_cast<long>(waitUs % 1'000'000) * 1000;
        }
        guard.unlock();
        int ready = ppoll(fds, count, waitUs >= 0 ? &timeout : nullptr, nullptr);
        guard.lock();
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            std::uint64_t value = 0;
            // Dropped on purpose: the read only empties the counter.
            [[maybe_unused]] ssize_t ignored = ::read(wakeFd_, &value, sizeof value);
        }
        if (count == 2 && !gone_) {
            if (fds[1].revents & POLLIN)
                ReadInput();
            if (!gone_ && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)))
                MarkGone();
        }
    }
}

} // namespace platform
