#pragma once

// The fixture of the tests that send real bytes through the port table and
// the transmit worker to the virtual engraver on a pty.

#include "EngraverProcess.h"
#include "PortHold.h"
#include "RecordingTarget.h"
#include "SerialTestFolders.h"

#include "serial/PortTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// NC-like text of the given length: machine commands and CR LF blocks.
inline std::string JobText(std::size_t length) {
    static const std::string kPattern = "!PZ10;G01X123Y456\r\nG00Z5\r\n!VS2;";
    std::string text;
    text.reserve(length);
    while (text.size() < length)
        text += kPattern;
    text.resize(length);
    return text;
}

inline platform::GlobalBlock Block(const std::string& text) {
    platform::GlobalBlock block(text.size());
    std::copy(text.begin(), text.end(), block.Data());
    return block;
}

inline int RowOf(const serial::PortTable& table, const std::string& portName) {
    std::vector<std::string> names;
    table.GetPortNames(names);
    auto found = std::find(names.begin(), names.end(), portName);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// Waits (polling the port's own state) until the row's port reports the
// machine's hold; false after the safety limit.
inline bool WaitForHold(const serial::PortTable& table, int row) {
    auto limit = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < limit) {
        if (PortReportsHold(table.CurrentRows()[row].OpenPort.load()))
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

class TransmitTest : public ::testing::Test {
protected:
    void StartEngraver(const std::string& portName, std::vector<std::string> options = {}) {
        output_ = folders_.Home().File("received.bin");
        summary_ = folders_.Home().File("summary.txt");
        std::vector<std::string> arguments = {"--port", portName,    "--output",
                                              output_,  "--summary", summary_};
        arguments.insert(arguments.end(), options.begin(), options.end());
        engraver_ = std::make_unique<EngraverProcess>(arguments);
        ASSERT_TRUE(engraver_->Started());
        ASSERT_NE(engraver_->WaitForEvent("ready"), "");
        table_.Rebuild();
        table_.BaudRate = 115200;
        row_ = RowOf(table_, portName);
        ASSERT_GE(row_, 0);
    }

    bool Send(const std::string& job, platform::MessageTarget* target) {
        table_.SetJobBuffer(row_, Block(job), static_cast<std::uint32_t>(job.size()));
        table_.SetNotifyWindow(row_, target);
        return table_.StartJob(row_);
    }

    // Sends job to an engraver that holds the line partway through it, and
    // cancels it while held: when the operator is asked, the machine is given
    // machineCommand.
    void CancelWhileHeld(const std::string& job, const std::string& machineCommand) {
        ASSERT_TRUE(Send(job, &target_));
        ASSERT_NE(engraver_->WaitForEvent("hold"), "");
        ASSERT_TRUE(WaitForHold(table_, row_));
        target_.OnBox = [this, machineCommand](const std::string&) {
            engraver_->Command(machineCommand);
        };
        table_.CancelJob(row_);
        ASSERT_TRUE(target_.WaitForFinal());
    }

    // Ends the engraver and gives its summary.
    std::map<std::string, std::string> Finish() {
        if (engraver_ && engraver_->Quit() != 0)
            ADD_FAILURE() << "the engraver failed";
        return EngraverProcess::ReadSummary(summary_);
    }

    void TearDown() override {
        engraver_.reset();
        table_.Rebuild();
    }

    SerialTestFolders folders_;
    serial::PortTable& table_ = serial::GetPortTable();
    RecordingTarget target_;
    std::unique_ptr<EngraverProcess> engraver_;
    std::string output_;
    std::string summary_;
    int row_ = -1;
};

// The progress reports go up, never down, and end at percent last.
inline void ExpectProgressUpTo(const RecordingTarget& target, unsigned last) {
    const std::vector<unsigned> percents = target.Percents();
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), last);
}
