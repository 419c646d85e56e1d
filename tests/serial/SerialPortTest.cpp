/*
 * Drives a SerialPort through a pseudo-terminal, with the test playing the machine at the near
 * end. The fixture opens the port at 115200 with XON/XOFF, and each test then sends control bytes
 * or reads the line from master_ while the port writes. A write ends either inside the call or
 * later, in which case Write returns IoPending, done_ is signalled and GetOverlappedResult gives
 * the outcome. Tests that need a held line must send XOFF and wait for the hold before they write.
 * The last tests use no such fixture and cover the restoring of line settings and the errors of a
 * failed open.
 */
#include "PortHold.h"
#include "SerialTestFolders.h"
#include "TestPty.h"

#include "platform/serial/NamedEvents.h"
#include "platform/serial/SerialPort.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A port on the far end of a pty that the test drives from the near end.
class SerialPortTest : public ::testing::Test {
protected:
    // The asserts stop the set-up at the first failure, and GoogleTest then skips the test body,
    // so the tests can use port_ without checking it.
    void SetUp() override {
        ASSERT_TRUE(pty_.Opened());
        master_ = pty_.Master();
        // Non-blocking, so a read with nothing to fetch returns an error and Receive ends instead
        // of hanging.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        device_ = pty_.Device();
        platform::SerialError error;
        port_ = platform::SerialPort::Open(device_, error);
        ASSERT_TRUE(port_);
        ASSERT_EQ(error, platform::SerialError::None);
        platform::SerialState state;
        ASSERT_EQ(port_->GetState(state), platform::SerialError::None);
        state.BaudRate = 115200;
        state.FlowControl = platform::SerialFlowControl::XonXoff;
        ASSERT_EQ(port_->SetState(state), platform::SerialError::None);
        done_ = platform::CreateNamedEvent("", true);
    }
    // Members are destroyed in reverse order, which would release done_ before port_. Closing the
    // port here lets it finish while the event, the pty and the lock folder still exist.
    void TearDown() override { port_.reset(); }

    // A failed assert returns from this helper alone; the calling test is marked failed but runs
    // on.
    void SendFromMachine(char byte) { ASSERT_EQ(write(master_, &byte, 1), 1); }

    // Waits until the port's hold state is as wanted (the port's thread reads
    // the byte a moment after it was sent).
    bool WaitForHold(bool held) { return WaitForHoldState(*port_, held, 30s); }

    // Reads count bytes from the machine's end of the line.
    std::string Receive(std::size_t count) {
        // Each poll waits up to 30 s for more bytes. On a time-out, an error or a hang-up the loop
        // ends and the shorter string is returned, so the caller's comparison fails and shows what
        // did arrive.
        std::string bytes;
        while (bytes.size() < count) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 30000) <= 0)
                break;
            char chunk[4096];
            // Asking for no more than is still missing leaves later bytes on the line for the next
            // call: with count 3000 and 2900 bytes read, this asks for 100, not 4096.
            ssize_t n = read(master_, chunk, std::min(sizeof chunk, count - bytes.size()));
            if (n <= 0)
                break;
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    // Declared first, so the lock folder is redirected before the port is opened and put back
    // after it is closed.
    SerialTestFolders folders_; // lock files go to a folder of the test's own
    TestPty pty_;
    // Borrowed from pty_, which closes it.
    int master_ = -1; // the pty's near end
    std::string device_;
    std::unique_ptr<platform::SerialPort> port_;
    platform::EventHandle done_;
};

TEST_F(SerialPortTest, ShortWriteCompletesAtOnce) {
    std::size_t written = 0;
    EXPECT_EQ(port_->Write("G00\r\n", 5, written, done_), platform::SerialError::None);
    EXPECT_EQ(written, 5u);
    // The event is set even though the write never was pending, so a caller may wait on it in
    // either case.
    EXPECT_TRUE(done_->IsSet());
    EXPECT_EQ(Receive(5), "G00\r\n");
}

TEST_F(SerialPortTest, LongWriteCompletesInTheBackgroundAndSignals) {
    // The letters run from a to z and start again at index 26, so lost or swapped bytes show up in
    // the comparison.
    std::string job(3000, 'x');
    for (std::size_t i = 0; i < job.size(); ++i)
        job[i] = static_cast<char>('a' + i % 26);
    std::size_t written = 0;
    ASSERT_EQ(port_->Write(job.data(), job.size(), written, done_),
              platform::SerialError::IoPending);
    EXPECT_FALSE(done_->IsSet());
    // Reading comes before the wait, which has no limit: a writer stuck on a full line would never
    // signal.
    EXPECT_EQ(Receive(job.size()), job);
    EXPECT_EQ(platform::WaitAny({done_.get()}, platform::kInfinite), 0);
    EXPECT_EQ(port_->GetOverlappedResult(written, true), platform::SerialError::None);
    EXPECT_EQ(written, job.size());
}

TEST_F(SerialPortTest, XoffHoldsTheOutputUntilXon) {
    SendFromMachine(platform::kXoff);
    // The port's thread takes in the XOFF on its own time; a write started before that could still
    // go out.
    ASSERT_TRUE(WaitForHold(true));
    // Held for a whole write time-out: the write ends with nothing written.
    ASSERT_EQ(port_->SetTimeouts({0, 0, 0, 0, 100}), platform::SerialError::None);
    // Starts at 99 so that the 0 expected below must have been stored by the port.
    std::size_t written = 99;
    ASSERT_EQ(port_->Write("!PZ10;", 6, written, done_), platform::SerialError::IoPending);
    EXPECT_EQ(port_->GetOverlappedResult(written, true), platform::SerialError::None);
    EXPECT_EQ(written, 0u);

    // Replaces the time-out of 100, which would end the next write too before the XON is sent.
    ASSERT_EQ(port_->SetTimeouts({}), platform::SerialError::None);
    ASSERT_EQ(port_->Write("!PZ10;", 6, written, done_), platform::SerialError::IoPending);
    std::uint32_t errors = 0;
    platform::SerialStatus status;
    ASSERT_EQ(port_->ClearCommError(errors, status), platform::SerialError::None);
    EXPECT_TRUE(status.XoffHold);
    EXPECT_EQ(status.OutQueue, 6u);
    // With false the call does not wait, and a write still held reports IoIncomplete.
    EXPECT_EQ(port_->GetOverlappedResult(written, false), platform::SerialError::IoIncomplete);
    SendFromMachine(platform::kXon);
    EXPECT_EQ(platform::WaitAny({done_.get()}, platform::kInfinite), 0);
    EXPECT_EQ(port_->GetOverlappedResult(written, true), platform::SerialError::None);
    EXPECT_EQ(written, 6u);
    EXPECT_EQ(Receive(6), "!PZ10;");
    EXPECT_TRUE(WaitForHold(false));
}

TEST_F(SerialPortTest, WithoutFlowControlAnXoffHoldsNothing) {
    platform::SerialState state;
    ASSERT_EQ(port_->GetState(state), platform::SerialError::None);
    state.FlowControl = platform::SerialFlowControl::None;
    ASSERT_EQ(port_->SetState(state), platform::SerialError::None);
    SendFromMachine(platform::kXoff);
    std::string job(200, 'g');
    std::size_t written = 0;
    // Nothing holds the line, so the write may be over at once or still under way; both are right.
    platform::SerialError started = port_->Write(job.data(), job.size(), written, done_);
    ASSERT_TRUE(started == platform::SerialError::IoPending ||
                started == platform::SerialError::None);
    EXPECT_EQ(Receive(job.size()), job);
    EXPECT_EQ(port_->GetOverlappedResult(written, true), platform::SerialError::None);
    std::uint32_t errors = 0;
    platform::SerialStatus status;
    ASSERT_EQ(port_->ClearCommError(errors, status), platform::SerialError::None);
    EXPECT_FALSE(status.XoffHold);
}

TEST_F(SerialPortTest, PurgeAbortsAPendingWrite) {
    SendFromMachine(platform::kXoff);
    ASSERT_TRUE(WaitForHold(true));
    std::size_t written = 0;
    ASSERT_EQ(port_->Write("G01X1\r\n", 7, written, done_), platform::SerialError::IoPending);
    ASSERT_EQ(port_->Purge(platform::kPurgeAll), platform::SerialError::None);
    // Checked without waiting: the event must be set by the time Purge returns.
    EXPECT_TRUE(done_->IsSet());
    EXPECT_EQ(port_->GetOverlappedResult(written, true), platform::SerialError::Aborted);
    // Still held: the hold is the machine's to lift.
    EXPECT_TRUE(WaitForHold(true));
}

TEST_F(SerialPortTest, SecondWriteWhileOneIsPendingIsRefused) {
    SendFromMachine(platform::kXoff);
    ASSERT_TRUE(WaitForHold(true));
    std::size_t written = 0;
    ASSERT_EQ(port_->Write("A", 1, written, done_), platform::SerialError::IoPending);
    // Refused, not queued. The first write is still held when the test ends, so TearDown also
    // closes a port with a write pending.
    EXPECT_EQ(port_->Write("B", 1, written, nullptr), platform::SerialError::InvalidArgument);
}

TEST_F(SerialPortTest, SecondOpenFindsThePortInUse) {
    platform::SerialError error = platform::SerialError::None;
    EXPECT_FALSE(platform::SerialPort::Open(device_, error));
    EXPECT_EQ(error, platform::SerialError::InUse);
    // Free again once the first one is closed.
    port_.reset();
    // The returned port is a temporary and closes again at the end of this statement.
    EXPECT_TRUE(platform::SerialPort::Open(device_, error));
}

TEST_F(SerialPortTest, HangUpEndsThePendingWriteAndTheStatus) {
    SendFromMachine(platform::kXoff);
    ASSERT_TRUE(WaitForHold(true));
    std::size_t written = 0;
    ASSERT_EQ(port_->Write("G00\r\n", 5, written, done_), platform::SerialError::IoPending);
    pty_.HangUp();
    // The descriptor is closed now and its number may be reused, so the copy must not be used
    // again.
    master_ = -1;
    EXPECT_EQ(platform::WaitAny({done_.get()}, platform::kInfinite), 0);
    EXPECT_EQ(port_->GetOverlappedResult(written, true), platform::SerialError::Gone);
    std::uint32_t errors = 0;
    platform::SerialStatus status;
    EXPECT_EQ(port_->ClearCommError(errors, status), platform::SerialError::Gone);
    // A write begun after the hang-up fails in the call itself and does not become pending.
    EXPECT_EQ(port_->Write("G00", 3, written, done_), platform::SerialError::Gone);
}

TEST_F(SerialPortTest, UnsupportedSettingsAreRefused) {
    platform::SerialState state;
    ASSERT_EQ(port_->GetState(state), platform::SerialError::None);
    platform::SerialState bad = state;
    bad.BaudRate = 12345;
    EXPECT_EQ(port_->SetState(bad), platform::SerialError::InvalidArgument);
    // Starting again from the good state leaves the byte size as the one wrong value.
    bad = state;
    bad.ByteSize = 9;
    EXPECT_EQ(port_->SetState(bad), platform::SerialError::InvalidArgument);
    platform::SerialState now;
    ASSERT_EQ(port_->GetState(now), platform::SerialError::None);
    // Still the rate from SetUp: a refused state changes nothing, not even in part.
    EXPECT_EQ(now.BaudRate, 115200u);
    state.BaudRate = 19200;
    EXPECT_EQ(port_->SetState(state), platform::SerialError::None);
}

// The port changes the device's line settings (raw mode, speed, framing)
// for its job only: a terminal program that uses the device next finds it
// as it was.
TEST(SerialPortRestoreTest, ClosingPutsTheDevicesLineSettingsBack) {
    SerialTestFolders folders;
    // The slave stays open throughout, as the test reads the device's settings through it before,
    // during and after the port's use.
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    // Line editing, echo and translation are the opposite of raw mode, so a port that failed to
    // restore them would be noticed.
    before.c_iflag |= ICRNL | IXON;
    before.c_oflag |= OPOST | ONLCR;
    before.c_lflag |= ICANON | ECHO | ISIG;
    // CSIZE is a field of several bits and must be cleared before CS7 is set in it.
    before.c_cflag = (before.c_cflag & ~(CSIZE | CSTOPB)) | CS7 | PARENB;
    cfsetspeed(&before, B9600);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &before), 0);
    // Read back because tcsetattr succeeds even if just some of the changes were made; the
    // comparison needs what the device really took.
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    {
        // The port lives in this block, so it is closed before the settings are read again.
        platform::SerialError error;
        auto port = platform::SerialPort::Open(name, error);
        ASSERT_TRUE(port);
        platform::SerialState state;
        ASSERT_EQ(port->GetState(state), platform::SerialError::None);
        state.BaudRate = 115200;
        state.ByteSize = 8;
        state.Parity = platform::SerialParity::None;
        state.FlowControl = platform::SerialFlowControl::XonXoff;
        ASSERT_EQ(port->SetState(state), platform::SerialError::None);
        termios during{};
        // Settings belong to the device, not to a descriptor, so the slave sees what the port has
        // set.
        ASSERT_EQ(tcgetattr(slave, &during), 0);
        EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B115200));
        EXPECT_EQ(during.c_lflag & ICANON, 0u);
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    close(slave);
    close(master);
}

struct OpenCase {
    const char* Name;
    const char* Path;
    platform::SerialError Expected;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.Name; }

class SerialOpenTest : public ::testing::TestWithParam<OpenCase> {
protected:
    SerialTestFolders folders_;
};

// The error starts as None, so each expected value must come from Open: /dev/null, for one, exists
// but is no terminal and gives NotSerial, not NotFound.
TEST_P(SerialOpenTest, FailuresSayWhy) {
    platform::SerialError error = platform::SerialError::None;
    EXPECT_FALSE(platform::SerialPort::Open(GetParam().Path, error));
    EXPECT_EQ(error, GetParam().Expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paths, SerialOpenTest,
    ::testing::Values(OpenCase{"Missing", "/dev/no-such-tty", platform::SerialError::NotFound},
                      OpenCase{"NoTerminal", "/dev/null", platform::SerialError::NotSerial},
                      // Read-only for everyone, root included.
                      OpenCase{"ReadOnly", "/sys/kernel/uevent_seqnum",
                               platform::SerialError::AccessDenied}),
    CaseName());
// clang-format on

} // namespace
