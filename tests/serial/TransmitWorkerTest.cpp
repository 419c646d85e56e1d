// End to end: jobs go through the port table and the transmit worker to the
// virtual engraver on a pty, real bytes all the way.

#include "EngraverProcess.h"
#include "PortHold.h"
#include "RecordingTarget.h"
#include "SerialTestFolders.h"
#include "TransmitFixture.h"

#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/serial/DeclaredPorts.h"
#include "platform/serial/DeviceAccessHint.h"
#include "platform/serial/PortEnumeration.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/UucpLock.h"
#include "serial/PortTable.h"
#include "serial/TransmitWorker.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/ReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <pty.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>

namespace {

struct SizeCase {
    const char* Name;
    const char* PortName;
    std::size_t Length;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.Name; }

class TransmitSizeTest : public TransmitTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TransmitSizeTest, SendsEveryByteAndReportsProgressUpToTheWhole) {
    const SizeCase& test = GetParam();
    StartEngraver(test.PortName);
    const std::string job = JobText(test.Length);
    ASSERT_TRUE(Send(job, &target_));
    ASSERT_TRUE(target_.WaitForFinal());
    EXPECT_FALSE(table_.IsBusy(row_));

    if (test.Length == 0)
        EXPECT_TRUE(target_.Percents().empty());
    else
        ExpectProgressUpTo(target_, 100);
    std::vector<Report> reports = target_.Reports();
    EXPECT_EQ(target_.Count(Report::Final), 1);
    EXPECT_EQ(reports.back().What, Report::Final);
    EXPECT_EQ(reports.back().WParam, static_cast<std::uintptr_t>(row_));
    EXPECT_EQ(target_.Count(Report::Box), 0);
    EXPECT_EQ(target_.Count(Report::Status), 0);

    auto summary = Finish();
    EXPECT_EQ(ReadFile(output_), job);
    EXPECT_EQ(summary["bytes"], std::to_string(job.size()));

    // The copy of the job: the whole job, readable by the user only.
    const std::string copy = platform::JoinPath(folders_.TempFolder(), serial::kTemporaryCopyName);
    EXPECT_EQ(ReadFile(copy), job);
    struct stat info {};
    ASSERT_EQ(lstat(copy.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Jobs, TransmitSizeTest,
    ::testing::Values(SizeCase{"OneByteCompletesAtOnce", "COM9", 1},
                      SizeCase{"OneWholeChunk", "COM10", 14400},
                      SizeCase{"AChunkAndOneByte", "COM3", 14401},
                      SizeCase{"NothingToWrite", "COM4", 0}),
    CaseName());
// clang-format on

TEST_F(TransmitTest, CancelWhileNotHeldEndsAtOnceWithoutAsking) {
    StartEngraver("COM5");
    const std::string job = JobText(200000);
    ASSERT_TRUE(Send(job, &target_));
    ASSERT_NE(engraver_->WaitForEvent("first-byte"), "");
    table_.CancelJob(row_);
    ASSERT_TRUE(target_.WaitForFinal());
    EXPECT_FALSE(table_.IsBusy(row_));
    EXPECT_EQ(target_.Count(Report::Box), 0);
    EXPECT_EQ(target_.Count(Report::Status), 0);
    EXPECT_EQ(target_.Reports().back().What, Report::Final);
    auto summary = Finish();
    EXPECT_LT(std::stoul(summary["bytes"]), job.size());
    // What arrived is the start of the job, unchanged.
    std::string received = ReadFile(output_);
    EXPECT_EQ(received, job.substr(0, received.size()));
}

TEST_F(TransmitTest, CancelWhileHeldAsksTheOperatorAndWaitsForTheMachine) {
    StartEngraver("COM6", {"--hold-after", "3000"});
    // The operator confirms the box, then stops the machine, which lifts its hold.
    ASSERT_NO_FATAL_FAILURE(CancelWhileHeld(JobText(20000), "release"));
    EXPECT_FALSE(table_.IsBusy(row_));

    const std::string stopNow = platform::LoadString(63651);
    const std::string stopped = platform::LoadString(63652);
    std::vector<Report> reports = target_.Reports();
    // Progress reports may come first (none here: the hold falls in the first chunk).
    reports.erase(std::remove_if(reports.begin(), reports.end(),
                                 [](const Report& r) { return r.What == Report::Progress; }),
                  reports.end());
    // First the cancel waits for the machine to go on by itself, and says so.
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[0].What, Report::Status);
    EXPECT_EQ(reports[0].WParam, serial::kWaitingForMachineStatus);
    EXPECT_EQ(reports[0].Text, serial::kWaitingForMachineText);
    EXPECT_EQ(reports[1].What, Report::Status);
    EXPECT_EQ(reports[1].WParam, 1u);
    EXPECT_EQ(reports[1].Text, stopNow);
    EXPECT_EQ(reports[2].What, Report::Box);
    EXPECT_EQ(reports[2].Text, stopNow);
    EXPECT_EQ(reports[3].What, Report::Status);
    EXPECT_EQ(reports[3].WParam, 0u);
    EXPECT_EQ(reports[3].Text, stopped);
    EXPECT_EQ(reports[4].What, Report::Final);
    // The machine gets its pause before the port is let go.
    EXPECT_GE(reports[4].When - reports[3].When,
              std::chrono::milliseconds(serial::kStoppedPauseMs));
    Finish();
}

// The number in an engraver event line "<event> <received>".
std::uint64_t ReceivedAt(const std::string& line) {
    return std::stoull(line.substr(line.find(' ') + 1));
}

TEST_F(TransmitTest, CancelWhileHeldHandsTheMachineNothingMoreOfTheJob) {
    // The hold falls inside the first chunk, so the write of that chunk is
    // still pending when the cancel comes.
    StartEngraver("COM18", {"--hold-after", "5000"});
    const std::string job = JobText(40000);
    ASSERT_NO_FATAL_FAILURE(CancelWhileHeld(job, "release"));
    const std::string released = engraver_->WaitForEvent("release");
    ASSERT_NE(released, "");
    auto summary = Finish();
    // After the release, at most what the port had handed to the kernel
    // ahead of the line may still come; nothing of the rest of the chunk.
    const std::uint64_t received = std::stoull(summary["bytes"]);
    EXPECT_LE(received - ReceivedAt(released), platform::SerialPort::kBurstBytes)
        << "received " << received << ", " << released;
    const std::string bytes = ReadFile(output_);
    EXPECT_EQ(bytes, job.substr(0, bytes.size()));
}

// A machine that works slower than the line sends XOFF and, a moment later,
// XON: a cancel in between is no hold and asks nothing.
TEST_F(TransmitTest, CancelDuringAnXoffThatTheMachineLiftsAtOnceAsksNothing) {
    StartEngraver("COM19");
    const std::string job = JobText(200000);
    ASSERT_TRUE(Send(job, &target_));
    ASSERT_NE(engraver_->WaitForEvent("first-byte"), "");
    engraver_->Command("hold");
    ASSERT_TRUE(WaitForHold(table_, row_));
    table_.CancelJob(row_);
    engraver_->Command("release");
    ASSERT_TRUE(target_.WaitForFinal());
    EXPECT_EQ(target_.Count(Report::Box), 0);
    // At most the word that the cancel waits for the machine; never the
    // request to stop it.
    for (const Report& report : target_.Reports())
        EXPECT_TRUE(report.What != Report::Status ||
                    report.WParam == serial::kWaitingForMachineStatus)
            << report.Text;
    auto summary = Finish();
    EXPECT_LT(std::stoul(summary["bytes"]), job.size());
    const std::string bytes = ReadFile(output_);
    EXPECT_EQ(bytes, job.substr(0, bytes.size()));
}

TEST_F(TransmitTest, UnpluggedWhileACancelWaitsForTheMachineStillEnds) {
    StartEngraver("COM17", {"--hold-after", "2000"});
    // Instead of stopping, the machine is unplugged while the worker waits.
    ASSERT_NO_FATAL_FAILURE(CancelWhileHeld(JobText(20000), "vanish"));
    EXPECT_FALSE(table_.IsBusy(row_));
    EXPECT_EQ(target_.Count(Report::Box), 1);
    EXPECT_EQ(target_.Count(Report::Status), 3); // waiting, stop now, stopped
    EXPECT_EQ(target_.Reports().back().What, Report::Final);
    EXPECT_EQ(engraver_->Wait(), 0);
}

TEST_F(TransmitTest, CancelLeftSetOnAnIdleRowDoesNotCancelTheNextJob) {
    StartEngraver("COM7");
    platform::EventHandle cancel = serial::OpenCancelEvent(row_);
    ASSERT_TRUE(cancel);
    table_.CancelJob(row_);
    EXPECT_TRUE(cancel->IsSet()); // the idle row's event is set all the same
    const std::string job = JobText(5000);
    ASSERT_TRUE(Send(job, &target_));
    ASSERT_TRUE(target_.WaitForFinal());
    ExpectProgressUpTo(target_, 100);
    Finish();
    EXPECT_EQ(ReadFile(output_), job);
}

TEST_F(TransmitTest, PortInUseByAnotherProgramIsReported) {
    StartEngraver("COM8");
    platform::SerialDevice device;
    ASSERT_TRUE(platform::FindSerialDevice("COM8", device));
    platform::SerialError error;
    auto holder = platform::SerialPort::Open(device.DevicePath, error);
    ASSERT_TRUE(holder);
    ASSERT_TRUE(Send(JobText(100), &target_));
    ASSERT_TRUE(target_.WaitForFinal());
    EXPECT_FALSE(table_.IsBusy(row_));
    std::vector<Report> reports = target_.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].What, Report::Box);
    // The message names what was found: the holder's lock file, with its pid.
    EXPECT_EQ(reports[0].Text.rfind(platform::LoadString(63654) + "\r\n\r\n", 0), 0u);
    EXPECT_NE(reports[0].Text.find("names process " + std::to_string(getpid())), std::string::npos)
        << reports[0].Text;
    EXPECT_EQ(reports[1].What, Report::Final);
    holder.reset();
    EXPECT_EQ(Finish()["bytes"], "0");
}

// A terminal program that has the port announces it with a lock file, as
// serial programs on Linux do: the job waits for another try and sends
// nothing; once the lock is stale (its program gone) the job goes out.
TEST_F(TransmitTest, PortLockedByAnotherProgramIsReportedAndStaleLocksAreTaken) {
    StartEngraver("COM20");
    const std::string device = table_.CurrentRows()[row_].DevicePath;
    const std::string lock = folders_.LockFolder() + "/" + platform::UucpLock::LockFileName(device);
    char owner[16];
    std::snprintf(owner, sizeof owner, "%10d\n", static_cast<int>(engraver_->Pid()));
    std::ofstream(lock) << owner;
    ASSERT_TRUE(Send(JobText(100), &target_));
    ASSERT_TRUE(target_.WaitForFinal());
    std::vector<Report> reports = target_.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].Text.rfind(platform::LoadString(63654) + "\r\n\r\n", 0), 0u);
    EXPECT_NE(reports[0].Text.find(lock + " names process " + std::to_string(engraver_->Pid())),
              std::string::npos)
        << reports[0].Text;

    const pid_t child = EndedProcessId();
    ASSERT_GT(child, 0);
    std::snprintf(owner, sizeof owner, "%10d\n", static_cast<int>(child));
    std::ofstream(lock, std::ios::trunc) << owner;
    RecordingTarget second;
    const std::string job = JobText(3000);
    ASSERT_TRUE(Send(job, &second));
    ASSERT_TRUE(second.WaitForFinal());
    EXPECT_EQ(second.Count(Report::Box), 0);
    EXPECT_FALSE(std::filesystem::exists(lock)); // ours was removed at the end too
    Finish();
    EXPECT_EQ(ReadFile(output_), job);
}

// A row's jobs go to the device the row was found at: when that machine has
// gone and another one has taken its port name meanwhile, the job is not
// sent to the newcomer.
TEST_F(TransmitTest, ARowNeverSendsToAnotherDeviceThatTookItsName) {
    StartEngraver("COM22");
    ASSERT_EQ(engraver_->Quit(), 0);
    // The freed pty is taken by another program, so the newcomer's device is
    // another one. Tests beside this one open and close ptys too: ptys are
    // opened until the freed one is among them (or another program has it).
    const std::string oldPath = table_.CurrentRows()[row_].DevicePath;
    std::vector<std::pair<int, int>> held;
    for (int i = 0; i < 256; ++i) {
        int master = -1, slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            break;
        held.emplace_back(master, slave);
        const char* name = ttyname(slave);
        if (name && oldPath == name)
            break;
    }
    EngraverProcess newcomer({"--port", "COM22", "--output", folders_.Home().File("other.bin")});
    const std::string ready = newcomer.WaitForEvent("ready");
    for (auto [master, slave] : held) {
        close(slave);
        close(master);
    }
    ASSERT_NE(ready, "");
    ASSERT_NE(ready, "ready COM22 " + table_.CurrentRows()[row_].DevicePath);
    ASSERT_TRUE(Send(JobText(500), &target_)); // the old row, not rebuilt
    ASSERT_TRUE(target_.WaitForFinal());
    std::vector<Report> reports = target_.Reports();
    ASSERT_EQ(reports.size(), 2u);
    // The port is missing; what the hint adds depends on whether another
    // program (a test running beside this one) took the old device meanwhile.
    EXPECT_EQ(reports[0].Text.rfind(platform::LoadString(63654), 0), 0u) << reports[0].Text;
    ASSERT_EQ(newcomer.Quit(), 0);
    EXPECT_EQ(ReadFile(folders_.Home().File("other.bin")), "");
}

// A port declared by hand for a pty, with no owner process to follow: when
// that pty has gone and another program's pty got the same path, the row's
// job is refused, not sent to the newcomer.
TEST_F(TransmitTest, ADeclaredPtyWithoutOwnerIsNotFollowedToAnotherPtyAtItsPath) {
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::string path = name;
    ASSERT_NE(platform::DeclarePort({"COM23", path, "Declared USB port"}, 0), "");
    table_.Rebuild();
    row_ = RowOf(table_, "COM23");
    ASSERT_GE(row_, 0);
    close(slave);
    close(master);
    // Another program's pty takes the path (ptys are opened until the freed
    // one is among them, as tests beside this one open ptys too).
    std::vector<std::pair<int, int>> held;
    int newcomer = -1;
    for (int i = 0; i < 256 && newcomer < 0; ++i) {
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            break;
        held.emplace_back(master, slave);
        if (path == name)
            newcomer = master;
    }
    if (newcomer < 0) {
        for (auto [m, s] : held) {
            close(s);
            close(m);
        }
        GTEST_SKIP() << "another program took " << path;
    }
    ASSERT_TRUE(Send(JobText(500), &target_)); // the row of the pty that has gone
    ASSERT_TRUE(target_.WaitForFinal());
    EXPECT_EQ(table_.LastResult(row_).How, serial::JobEnd::NotOpened);
    EXPECT_EQ(target_.Count(Report::Box), 1);
    char byte = 0;
    fcntl(newcomer, F_SETFL, O_NONBLOCK);
    EXPECT_EQ(read(newcomer, &byte, 1), -1); // nothing came
    for (auto [m, s] : held) {
        close(s);
        close(m);
    }
}

TEST_F(TransmitTest, UnpluggedMidJobIsReportedAndReleasesTheRow) {
    StartEngraver("COM11", {"--vanish-after", "5000"});
    ASSERT_TRUE(Send(JobText(30000), &target_));
    ASSERT_TRUE(target_.WaitForFinal());
    EXPECT_FALSE(table_.IsBusy(row_));
    std::vector<Report> reports = target_.Reports();
    reports.erase(std::remove_if(reports.begin(), reports.end(),
                                 [](const Report& r) { return r.What == Report::Progress; }),
                  reports.end());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].What, Report::Box);
    EXPECT_EQ(reports[0].Text,
              platform::LoadString(63654) + "\r\n\r\n" + platform::DeviceMissingHint());
    EXPECT_EQ(reports[1].What, Report::Final);
    EXPECT_EQ(engraver_->Wait(), 0);
    auto summary = EngraverProcess::ReadSummary(summary_);
    EXPECT_EQ(summary["vanished"], "1");
    EXPECT_EQ(summary["bytes"], "5000");
    // The unplugged port is no longer listed.
    table_.Rebuild();
    EXPECT_EQ(RowOf(table_, "COM11"), -1);
}

TEST_F(TransmitTest, SecondStartOnABusyRowFailsAndTheRunningJobGoesOn) {
    StartEngraver("COM12");
    const std::string first = JobText(30000);
    ASSERT_TRUE(Send(first, &target_));
    EXPECT_EQ(table_.CurrentRows()[row_].JobSize, 0u);
    EXPECT_FALSE(table_.CurrentRows()[row_].JobBuffer.IsNull());
    EXPECT_TRUE(table_.IsBusy(row_));
    RecordingTarget intruder;
    EXPECT_FALSE(Send(JobText(777), &intruder));
    ASSERT_TRUE(target_.WaitForFinal());
    // The running job kept reporting to its own window, to the end.
    ExpectProgressUpTo(target_, 100);
    EXPECT_EQ(intruder.Reports().size(), 0u);
    Finish();
    EXPECT_EQ(ReadFile(output_), first);
}

TEST_F(TransmitTest, RebuildWhileAJobRunsDropsTheRowButNotTheJob) {
    StartEngraver("COM16");
    const std::string job = JobText(20000);
    ASSERT_TRUE(Send(job, &target_));
    ASSERT_NE(engraver_->WaitForEvent("first-byte"), "");
    table_.Rebuild();
    // The new row starts idle; the running job still writes to its own.
    EXPECT_FALSE(table_.IsBusy(row_));
    ASSERT_TRUE(target_.WaitForFinal());
    ExpectProgressUpTo(target_, 100);
    EXPECT_EQ(target_.Count(Report::Box), 0);
    Finish();
    EXPECT_EQ(ReadFile(output_), job);
}

TEST_F(TransmitTest, TemporaryCopyIsNeverWrittenThroughALink) {
    StartEngraver("COM13");
    const std::string victim = folders_.Home().File("victim.txt");
    { std::ofstream(victim) << "untouched"; }
    const std::string copy = platform::JoinPath(folders_.TempFolder(), serial::kTemporaryCopyName);
    ASSERT_EQ(symlink(victim.c_str(), copy.c_str()), 0);
    const std::string job = JobText(500);
    ASSERT_TRUE(Send(job, &target_));
    ASSERT_TRUE(target_.WaitForFinal());
    EXPECT_EQ(ReadFile(victim), "untouched");
    EXPECT_EQ(target_.Count(Report::Box), 0); // the job itself went out
    Finish();
    EXPECT_EQ(ReadFile(output_), job);
}

TEST_F(TransmitTest, ExitWithAJobRunningCancelsItAndWaitsOnce) {
    StartEngraver("COM14");
    auto local = std::make_unique<serial::PortTable>();
    local->BaudRate = 115200;
    int row = RowOf(*local, "COM14");
    ASSERT_GE(row, 0);
    local->SetJobBuffer(row, Block(JobText(100000)), 100000);
    local->SetNotifyWindow(row, &target_);
    ASSERT_TRUE(local->StartJob(row));
    ASSERT_NE(engraver_->WaitForEvent("first-byte"), "");
    auto start = std::chrono::steady_clock::now();
    local.reset();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
    ASSERT_TRUE(target_.WaitForFinal());
    EXPECT_EQ(target_.Count(Report::Box), 0);
    EXPECT_LT(std::stoul(Finish()["bytes"]), 100000u);
}

TEST_F(TransmitTest, ExitWithNothingRunningDoesNotWait) {
    StartEngraver("COM15");
    auto start = std::chrono::steady_clock::now();
    {
        serial::PortTable local;
        EXPECT_GE(RowOf(local, "COM15"), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    Finish();
}

// Opening a port the user may not use names the way to get access. Runs in a
// child process whose device allows no one; as root the child also gives up
// the right to pass over permissions, so that they apply to it as to anyone,
// while its folders (perhaps under root's own home) stay its own.
void SendToForbiddenPort() {
    SerialTestFolders folders;
    int master = -1, slave = -1;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        std::exit(10);
    close(slave);
    if (platform::DeclarePort({"COM21", name, "Forbidden USB"}, 0).empty())
        std::exit(11);
    chmod(name, 0);
    if (geteuid() == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) != 0)
            std::exit(12);
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (syscall(SYS_capset, &header, data) != 0)
            std::exit(12);
    }
    serial::PortTable table;
    int row = RowOf(table, "COM21");
    if (row < 0)
        std::exit(13);
    RecordingTarget target;
    table.SetJobBuffer(row, Block("G00\r\n"), 5);
    table.SetNotifyWindow(row, &target);
    if (!table.StartJob(row) || !target.WaitForFinal())
        std::exit(14);
    std::vector<Report> reports = target.Reports();
    const std::string expected =
        platform::LoadString(63654) + "\r\n\r\n" + platform::DeviceAccessHint(name);
    if (reports.size() != 2 || reports[0].What != Report::Box || reports[0].Text != expected)
        std::exit(15);
    std::exit(0);
}

TEST(TransmitAccessTest, PermissionDeniedNamesTheWayToGetAccess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SendToForbiddenPort(), ::testing::ExitedWithCode(0), "");
}

// The worker's account, told before its final report, says how the job
// ended and how many of its bytes went out.
TEST_F(TransmitTest, TheFinalReportComesAfterTheJobsResult) {
    StartEngraver("COM13");
    const std::string whole = JobText(20000);
    ASSERT_TRUE(Send(whole, &target_));
    ASSERT_TRUE(target_.WaitForFinal());
    ASSERT_TRUE(target_.Result().has_value());
    EXPECT_EQ(target_.Result()->How, serial::JobEnd::Sent);
    EXPECT_EQ(target_.Result()->Sent, whole.size());
    EXPECT_EQ(target_.Result()->Length, whole.size());
    Finish();

    StartEngraver("COM13");
    RecordingTarget cancelled;
    const std::string job = JobText(200000);
    ASSERT_TRUE(Send(job, &cancelled));
    ASSERT_NE(engraver_->WaitForEvent("first-byte"), "");
    table_.CancelJob(row_);
    ASSERT_TRUE(cancelled.WaitForFinal());
    ASSERT_TRUE(cancelled.Result().has_value());
    EXPECT_EQ(cancelled.Result()->How, serial::JobEnd::Cancelled);
    EXPECT_LT(cancelled.Result()->Sent, job.size());
    EXPECT_EQ(cancelled.Result()->Length, job.size());
    Finish();

    StartEngraver("COM13", {"--vanish-after", "5000"});
    RecordingTarget unplugged;
    ASSERT_TRUE(Send(JobText(30000), &unplugged));
    ASSERT_TRUE(unplugged.WaitForFinal());
    ASSERT_TRUE(unplugged.Result().has_value());
    EXPECT_EQ(unplugged.Result()->How, serial::JobEnd::PortFailed);
    EXPECT_LT(unplugged.Result()->Sent, 30000u);
    EXPECT_EQ(engraver_->Wait(), 0);
}

} // namespace
