/*
 * Runs the port table against rows made from port declarations in temporary settings folders, with
 * no real serial port. Declarations must be in place before a rebuild, since that is when rows are
 * made; a job is then staged, given its notify window and started, and its outcome arrives later
 * as messages to that window. Most tests share the one table behind GetPortTable, so each rebuilds
 * it before use.
 */
#include "RecordingTarget.h"
#include "SerialTestFolders.h"

#include "platform/StringTable.h"
#include "platform/serial/DeclaredPorts.h"
#include "platform/serial/DeviceAccessHint.h"
#include "serial/PortTable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The block holds exactly the text's bytes with no terminating zero, so Block("abc") has size 3.
platform::GlobalBlock Block(const std::string& text) {
    platform::GlobalBlock block(text.size());
    std::memcpy(block.Data(), text.data(), text.size());
    return block;
}

TEST(PortTableTest, NewTableSendsAt19200) {
    SerialTestFolders folders;
    serial::PortTable table;
    EXPECT_EQ(table.BaudRate.load(), 19200);
}

TEST(PortTableTest, TableWithoutRowsRefusesEveryIndex) {
    SerialTestFolders folders;
    serial::PortTable& table = serial::GetPortTable();
    // Drops rows an earlier test may have left; nothing is declared in the new folders, so even
    // index 0 is out of range below.
    table.Rebuild();
    ASSERT_EQ(table.Count(), 0);
    EXPECT_FALSE(table.IsBusy(0));
    EXPECT_FALSE(table.StartJob(0));
    table.CancelJob(0);
    table.SetJobBuffer(0, Block("x"), 1);
    table.SetNotifyWindow(0, nullptr);
    // The entry put in beforehand shows that neither getter clears the caller's list.
    std::vector<std::string> names = {"kept"};
    table.GetPortNames(names);
    table.GetDisplayNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
    EXPECT_EQ(table.GetPortName(0), "");
}

class PortTableRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two rows whose devices exist but are no serial ports.
        ASSERT_NE(platform::DeclarePort({"COM1", "/dev/null", "Communications Port"}, 0), "");
        ASSERT_NE(platform::DeclarePort({"COM2", "/dev/zero", "USB Serial Port"}, 0), "");
        table_.Rebuild();
        ASSERT_EQ(table_.Count(), 2);
    }
    // Runs while folders_ still exists, so the rebuild reads this test's settings folder.
    void TearDown() override { table_.Rebuild(); }

    SerialTestFolders folders_;
    serial::PortTable& table_ = serial::GetPortTable();
};

TEST_F(PortTableRowsTest, RowsCarryNamesAndStartIdle) {
    std::vector<std::string> names;
    table_.GetPortNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2"}));
    names.clear();
    table_.GetDisplayNames(names);
    EXPECT_EQ(names,
              (std::vector<std::string>{"[Communications Port] COM1", "[USB Serial Port] COM2"}));
    EXPECT_EQ(table_.GetPortName(1), "COM2");
    // With two rows, -1 and 2 lie just outside the valid range 0 to 1 and must answer as idle.
    for (int index : {-1, 0, 1, 2})
        EXPECT_FALSE(table_.IsBusy(index)) << index;
    table_.CancelJob(-1);
    table_.CancelJob(2);
    EXPECT_FALSE(table_.StartJob(-1));
    EXPECT_FALSE(table_.StartJob(2));
}

TEST_F(PortTableRowsTest, StagingReplacesTheBlockAndKeepsItsSizeWithinTheBlock) {
    // Held by reference so that later staging shows through it.
    const serial::PortTable::Rows& rows = table_.CurrentRows();
    table_.SetJobBuffer(0, Block("first job"), 9);
    EXPECT_EQ(rows[0].JobSize, 9u);
    table_.SetJobBuffer(0, Block("second"), 6);
    // Reads the whole block: six bytes, with no tail of the nine-byte job before it.
    EXPECT_EQ(std::string(rows[0].JobBuffer.Data(), rows[0].JobBuffer.Size()), "second");
    EXPECT_EQ(rows[0].JobSize, 6u);
    // A size beyond the block is cut to the block.
    table_.SetJobBuffer(0, Block("abc"), 1000);
    EXPECT_EQ(rows[0].JobSize, 3u);
    // No block: a zero-filled one of that size, nothing to send.
    table_.SetJobBuffer(1, platform::GlobalBlock(), 16);
    ASSERT_FALSE(rows[1].JobBuffer.IsNull());
    EXPECT_EQ(rows[1].JobBuffer.Size(), 16u);
    EXPECT_EQ(std::string(rows[1].JobBuffer.Data(), 16), std::string(16, '\0'));
    EXPECT_EQ(rows[1].JobSize, 0u);

    // Staged blocks are released even though no job was started.
    table_.CancelAll();
    EXPECT_TRUE(rows[0].JobBuffer.IsNull());
    EXPECT_TRUE(rows[1].JobBuffer.IsNull());
}

TEST_F(PortTableRowsTest, DeviceThatIsNoSerialPortIsReportedAndTheRowFreed) {
    RecordingTarget target;
    table_.SetJobBuffer(1, Block("!PZ10;"), 6);
    // Set before the start, because the worker may report at once; the target must outlive the
    // worker, hence the wait for the final message.
    table_.SetNotifyWindow(1, &target);
    // Starting succeeds even for an unusable device, as the worker finds that out later.
    ASSERT_TRUE(table_.StartJob(1));
    // Checked before any waiting: the staged size has gone from 6 to 0 by the time StartJob
    // returns.
    EXPECT_EQ(table_.CurrentRows()[1].JobSize, 0u);
    ASSERT_TRUE(target.WaitForFinal());
    // The row must already be free when the final message arrives, so that its receiver can start
    // another job.
    EXPECT_FALSE(table_.IsBusy(1));
    std::vector<Report> reports = target.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].What, Report::Box);
    // A device, but no serial port: the message says so.
    EXPECT_EQ(reports[0].Text, platform::LoadString(63654) + "\r\n\r\n" +
                                   platform::DeviceNotSerialHint("/dev/zero"));
    EXPECT_EQ(reports[1].What, Report::Final);
    // Matches the index of the row started above.
    EXPECT_EQ(reports[1].WParam, 1u);
    // The staged block stays with the table; starting again sends nothing.
    EXPECT_FALSE(table_.CurrentRows()[1].JobBuffer.IsNull());
}

TEST_F(PortTableRowsTest, RowWhoseDeviceWentAwayIsReported) {
    RecordingTarget target;
    table_.SetJobBuffer(0, Block("G00\r\n"), 5);
    table_.SetNotifyWindow(0, &target);
    // The declaration goes (the device was unplugged) before the job starts.
    platform::WithdrawPort(folders_.Home().File("ports/COM1.port"));
    // The table was not rebuilt after the withdrawal, so row 0 still exists and the start is
    // accepted.
    ASSERT_TRUE(table_.StartJob(0));
    ASSERT_TRUE(target.WaitForFinal());
    EXPECT_EQ(target.Reports().front().Text,
              platform::LoadString(63654) + "\r\n\r\n" + platform::DeviceMissingHint());
}

TEST(CancelEventTest, EachRowHasItsOwnNamedEvent) {
    platform::EventHandle first = serial::OpenCancelEvent(3);
    platform::EventHandle again = serial::OpenCancelEvent(3);
    platform::EventHandle other = serial::OpenCancelEvent(4);
    ASSERT_TRUE(first && again && other);
    // Both handles lead to one event object, so setting it through either is seen through the
    // other, while row 4 stays unset.
    EXPECT_EQ(first.get(), again.get());
    EXPECT_NE(first.get(), other.get());
    EXPECT_FALSE(first->IsSet());
    again->Set();
    EXPECT_TRUE(first->IsSet());
    EXPECT_FALSE(other->IsSet());
}

} // namespace
