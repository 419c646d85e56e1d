// The virtual engraver itself, driven through the serial layer: what it
// counts, and its hold on request by signal.

#include "EngraverProcess.h"
#include "PortHold.h"
#include "SerialTestFolders.h"

#include "platform/serial/NamedEvents.h"
#include "platform/serial/PortEnumeration.h"
#include "platform/serial/SerialPort.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// Each test calls Start first, because Send and PortHeld use the port it opens. The summary is
// read only after Quit, once the engraver has ended.
class VirtualEngraverTest : public ::testing::Test {
protected:
    void Start(std::vector<std::string> options = {}) {
        summary_ = folders_.Home().File("summary.txt");
        options.insert(options.end(), {"--summary", summary_});
        engraver_ = std::make_unique<EngraverProcess>(options);
        std::string ready = engraver_->WaitForEvent("ready");
        ASSERT_NE(ready, "");
        // The name runs from offset 6, just past "ready ", to the next space. In a line that
        // begins "ready COM4 " that space is at 10, so 10 - 6 = 4 characters give "COM4".
        port_name_ = ready.substr(6, ready.find(' ', 6) - 6);
        platform::SerialDevice device;
        ASSERT_TRUE(platform::FindSerialDevice(port_name_, device));
        description_ = device.Description;
        platform::SerialError error;
        port_ = platform::SerialPort::Open(device.DevicePath, error);
        ASSERT_TRUE(port_);
        platform::SerialState state;
        // The state is read first so that only the speed and the flow control change and the rest
        // stays as the port had it.
        ASSERT_EQ(port_->GetState(state), platform::SerialError::None);
        state.BaudRate = 115200;
        state.FlowControl = platform::SerialFlowControl::XonXoff;
        ASSERT_EQ(port_->SetState(state), platform::SerialError::None);
    }

    void Send(const std::string& bytes) {
        platform::EventHandle done = platform::CreateNamedEvent("", true);
        std::size_t written = 0;
        platform::SerialError started = port_->Write(bytes.data(), bytes.size(), written, done);
        // The write may finish at once or stay pending. Both are accepted, since
        // GetOverlappedResult below gives the final result and count.
        ASSERT_TRUE(started == platform::SerialError::None ||
                    started == platform::SerialError::IoPending);
        ASSERT_EQ(port_->GetOverlappedResult(written, true), platform::SerialError::None);
        ASSERT_EQ(written, bytes.size());
    }

    bool PortHeld(bool held) { return WaitForHoldState(*port_, held, 60s); }

    // Members are destroyed in reverse order: the port closes first, then the engraver goes, and
    // the folders they use go last.
    SerialTestFolders folders_;
    std::unique_ptr<EngraverProcess> engraver_;
    std::unique_ptr<platform::SerialPort> port_;
    std::string port_name_;
    std::string description_;
    std::string summary_;
};

TEST_F(VirtualEngraverTest, DeclaresAUsbPortAndCountsWhatArrives) {
    Start();
    // Named after a free COM number (which one depends on the machine's own ports).
    EXPECT_GT(platform::ComNumberOf(port_name_), 0u);
    EXPECT_NE(description_.find("USB"), std::string::npos);
    // The length is given because the text holds a NUL, where a plain C string would end. The
    // bytes are 6 + 5 + 2 for the first line, 4 + 5 + 2 for the second and 1 for the NUL: 25.
    Send(std::string("!PZ10;G00X1\r\n!VA;G01Y2\r\n\0", 25));
    port_.reset();
    ASSERT_EQ(engraver_->Quit(), 0);
    auto summary = EngraverProcess::ReadSummary(summary_);
    EXPECT_EQ(summary["bytes"], "25");
    EXPECT_EQ(summary["commands"], "2");
    EXPECT_EQ(summary["command"], "!VA;");
    EXPECT_EQ(summary["lines"], "2");
    EXPECT_EQ(summary["nul_bytes"], "1");
    EXPECT_EQ(summary["xoff_count"], "0");
    // Its declaration goes with it.
    platform::SerialDevice device;
    EXPECT_FALSE(platform::FindSerialDevice(port_name_, device));
}

TEST_F(VirtualEngraverTest, HoldsAndReleasesOnSignals) {
    Start({"--port", "COM4", "--description", "Prolific USB-to-Serial Comm Port (virtual)"});
    EXPECT_EQ(port_name_, "COM4");
    kill(engraver_->Pid(), SIGUSR1);
    // kill returns before the engraver has acted on the signal, so its event is awaited before the
    // port is checked.
    ASSERT_NE(engraver_->WaitForEvent("hold"), "");
    EXPECT_TRUE(PortHeld(true));
    kill(engraver_->Pid(), SIGUSR2);
    ASSERT_NE(engraver_->WaitForEvent("xon"), "");
    EXPECT_TRUE(PortHeld(false));
    Send("G00\r\n");
    port_.reset();
    ASSERT_EQ(engraver_->Quit(), 0);
    auto summary = EngraverProcess::ReadSummary(summary_);
    EXPECT_EQ(summary["xoff_count"], "1");
    EXPECT_EQ(summary["bytes"], "5");
}

TEST_F(VirtualEngraverTest, PacesTheSenderAtItsHighWaterMark) {
    Start({"--buffer", "1000", "--high", "600", "--low", "200", "--process-rate", "3000"});
    // 5000 bytes are five times the 1000 given for the buffer, so they cannot all wait there at
    // once. The sender has to be stopped and let go on along the way.
    Send(std::string(5000, 'G'));
    port_.reset();
    ASSERT_EQ(engraver_->Quit(), 0);
    auto summary = EngraverProcess::ReadSummary(summary_);
    EXPECT_EQ(summary["bytes"], "5000");
    // Paced by XOFF and XON and nothing lost (how few bytes follow an XOFF
    // depends on timing, and is measured by the serial benchmark).
    EXPECT_GE(std::stoul(summary["xoff_count"]), 2u);
}

// Two machines on one port name would take each other's jobs.
TEST_F(VirtualEngraverTest, ASecondEngraverOnTheSamePortRefusesToStart) {
    Start({"--port", "COM41"});
    // The second spelling shows that neither letter case nor a leading zero makes it another port.
    for (const char* name : {"COM41", "com041"}) {
        EngraverProcess second({"--port", name});
        EXPECT_EQ(second.WaitForEvent("ready"), "") << name;
        EXPECT_EQ(second.Wait(), 1) << name;
    }
    EngraverProcess zero({"--port", "COM0"});
    EXPECT_EQ(zero.Wait(), 1);
    std::vector<platform::SerialDevice> devices;
    ASSERT_TRUE(platform::EnumerateSerialDevices(devices));
    // The refused engravers must leave no declaration behind and must not replace the first one's,
    // whose path is still that of the open port.
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].PortName, "COM41");
    EXPECT_EQ(devices[0].DevicePath, port_->DevicePath());
}

} // namespace
