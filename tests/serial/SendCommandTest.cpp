// velmora-job send, end to end: the job that "build" writes reaches the
// virtual engraver byte for byte, and Ctrl-C cancels as the progress window
// does.

#include "EngraverProcess.h"
#include "SerialTestFolders.h"

#include "job/JobLog.h"
#include "platform/Sha256.h"
#include "platform/StringTable.h"
#include "support/ChildProcess.h"
#include "support/ReadFile.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

const std::string kNcFile = std::string(VELMORA_TEST_DATA) + "/nc/ring-bl40.nc";

// velmora-job as a child, standard error to a file, standard input empty.
ChildProcess JobTool(std::vector<std::string> arguments, const std::string& errors) {
    arguments.insert(arguments.begin(), VELMORA_JOB);
    return ChildProcess(std::move(arguments),
                        {.Output = ChildStream::Inherit, .ErrorsFile = errors});
}

// Waits until the file (written by the tool) contains text, or the tool has
// ended without writing it; false then, or after the safety limit.
bool WaitForTextOrExit(const std::string& path, const std::string& text, ChildProcess& tool) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit) {
        if (ReadFile(path).find(text) != std::string::npos)
            return true;
        if (!tool.Running())
            return ReadFile(path).find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

class SendCommandTest : public ::testing::Test {
protected:
    // Writes an NC file whose job takes many seconds on the line, and gives
    // its path and text.
    std::string WriteLongNc(std::string* contents = nullptr) {
        std::string text;
        while (text.size() < 200000)
            text += "G01X10Y20\r\nG01X30Y40\r\n";
        folders_.Home().Write("long.nc", text);
        if (contents)
            *contents = text;
        return folders_.Home().File("long.nc");
    }

    // The lock file that a sender makes for the engraver's device.
    std::string EngraverLockFile() const {
        const std::string device = ready_.substr(ready_.rfind(' ') + 1);
        std::string name = device.substr(5); // past "/dev/"
        std::replace(name.begin(), name.end(), '/', '_');
        return "/var/lock/LCK.." + name; // the first lock folder looked in
    }

    void StartEngraver(std::vector<std::string> options = {}) {
        std::vector<std::string> arguments = {"--port",    "COM31",
                                              "--output",  Received(),
                                              "--summary", folders_.Home().File("summary.txt")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        engraver_ = std::make_unique<EngraverProcess>(arguments);
        ready_ = engraver_->WaitForEvent("ready");
        ASSERT_NE(ready_, "");
    }
    std::string Received() const { return folders_.Home().File("received.bin"); }
    std::string Errors() const { return folders_.Home().File("errors.txt"); }

    // The job log of the test's own runs, oldest first.
    std::vector<job::JobLogEntry> LoggedJobs() {
        std::vector<job::JobLogEntry> entries;
        std::string problem;
        EXPECT_TRUE(job::ReadJobLog(entries, problem)) << problem;
        return entries;
    }

    SerialTestFolders folders_;
    // Inherited by the tool: its job log goes to the test's folder.
    ScopedEnv state_{"XDG_STATE_HOME", folders_.Home().File("state")};
    // Waits until the sender has stopped writing to the engraver, which
    // holds the line: the sender's port reads the XOFF on the thread that
    // writes, so bytes that stop coming mean it has seen the hold (a loaded
    // machine may run that thread late). False after the safety limit.
    bool WaitUntilTheSenderStops() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        long before = -1;
        while (std::chrono::steady_clock::now() < limit) {
            engraver_->Command("status");
            const std::string line = engraver_->WaitForEvent("status ");
            const std::size_t at = line.find("received=");
            const long now = at == std::string::npos ? -1 : std::stol(line.substr(at + 9));
            if (now >= 0 && now == before)
                return true;
            before = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return false;
    }

    std::unique_ptr<EngraverProcess> engraver_;
    std::string ready_;
};

TEST_F(SendCommandTest, SendsTheBuiltJobByteForByte) {
    StartEngraver();
    const std::string built = folders_.Home().File("built.job");
    ASSERT_EQ(JobTool({"build", "--model", "BL-40", "-o", built, kNcFile}, Errors()).Wait(), 0);
    ASSERT_GT(ReadFile(built).size(), 0u);
    EXPECT_EQ(JobTool({"send", "--port", "COM31", "--model", "BL-40", kNcFile}, Errors()).Wait(), 0)
        << ReadFile(Errors());
    EXPECT_NE(ReadFile(Errors()).find("100%"), std::string::npos);
    ASSERT_EQ(engraver_->Quit(), 0);
    EXPECT_EQ(ReadFile(Received()), ReadFile(built));
}

// The line rate of the engraver (115200 baud) makes the long job take about
// 17 s, with a report every 1.25 s: the time left appears after 5 s.
TEST_F(SendCommandTest, ShowsTheTimeLeftOnceTheJobHasRunFiveSeconds) {
    StartEngraver();
    const std::string nc = WriteLongNc();
    ChildProcess send = JobTool({"send", "--port", "COM31", "--model", "BL-40", nc}, Errors());
    EXPECT_TRUE(WaitForTextOrExit(Errors(), "%, ", send)) << ReadFile(Errors());
    send.Signal(SIGINT);
    EXPECT_EQ(send.Wait(), 1);
    const std::string errors = ReadFile(Errors());
    EXPECT_TRUE(
        std::regex_search(errors, std::regex("%, (about [0-9]+ min left|less than a minute)")))
        << errors;
    ASSERT_EQ(engraver_->Quit(), 0);
}

TEST_F(SendCommandTest, UnknownPortFails) {
    StartEngraver();
    EXPECT_EQ(JobTool({"send", "--port", "COM32", kNcFile}, Errors()).Wait(), 1);
    EXPECT_NE(ReadFile(Errors()).find("no port COM32"), std::string::npos) << ReadFile(Errors());
    EXPECT_EQ(JobTool({"send", kNcFile}, Errors()).Wait(), 2);
}

TEST_F(SendCommandTest, ADeclarationOfATakenPortIsLeftOutWithAWarning) {
    StartEngraver();
    std::filesystem::create_directories(folders_.Home().File("ports"));
    folders_.Home().Write("ports/manual.port", "Name=COM31\nDevice=/dev/null\n");
    const std::string built = folders_.Home().File("built.job");
    ASSERT_EQ(JobTool({"build", "--model", "BL-40", "-o", built, kNcFile}, Errors()).Wait(), 0);
    EXPECT_EQ(JobTool({"send", "--port", "COM31", "--model", "BL-40", kNcFile}, Errors()).Wait(), 0)
        << ReadFile(Errors());
    const std::string errors = ReadFile(Errors());
    const std::string warning =
        "velmora-job: warning: declared port COM31 (/dev/null) left out: COM31 is already the "
        "port of /dev/pts/";
    ASSERT_NE(errors.find(warning), std::string::npos) << errors;
    EXPECT_EQ(errors.find(warning, errors.find(warning) + 1), std::string::npos) << errors;
    ASSERT_EQ(engraver_->Quit(), 0);
    EXPECT_EQ(ReadFile(Received()), ReadFile(built));
}

TEST_F(SendCommandTest, CtrlCCancelsTheTransmission) {
    StartEngraver();
    std::string text;
    const std::string nc = WriteLongNc(&text);
    ChildProcess send = JobTool({"send", "--port", "COM31", "--model", "BL-40", nc}, Errors());
    ASSERT_NE(engraver_->WaitForEvent("first-byte"), "");
    send.Signal(SIGINT);
    EXPECT_EQ(send.Wait(), 1);
    std::string errors = ReadFile(Errors());
    EXPECT_NE(errors.find("Cancelling"), std::string::npos) << errors;
    EXPECT_EQ(errors.find(platform::LoadString(63651)), std::string::npos) << errors;
    ASSERT_EQ(engraver_->Quit(), 0);
    EXPECT_LT(ReadFile(Received()).size(), text.size());
}

TEST_F(SendCommandTest, CtrlCWhileTheMachineHoldsAsksToStopItFirst) {
    // Whether the tool has seen the machine's XOFF when Ctrl-C comes is a
    // matter of two processes' timing; an attempt in which it had not yet
    // (the cancel then asks nothing) is run again. The job is long: a short
    // one can be handed to the line in full before the machine's XOFF,
    // sent at its 40th byte, reaches the tool, and the tool would then end
    // with the job sent before Ctrl-C came. A long one takes many seconds on
    // the line, far longer than the tool takes to see the XOFF (which the
    // machine sends again while bytes keep coming).
    const std::string nc = WriteLongNc();
    bool asked = false;
    for (int attempt = 0; attempt < 10 && !asked; ++attempt) {
        StartEngraver({"--hold-after", "40"});
        ChildProcess send = JobTool({"send", "--port", "COM31", "--model", "BL-40", nc}, Errors());
        ASSERT_NE(engraver_->WaitForEvent("hold"), "");
        send.Signal(SIGINT);
        // The box is answered at once (no terminal); the worker then waits
        // for the machine to lift its hold, which the operator lifts once asked.
        asked = WaitForTextOrExit(Errors(), platform::LoadString(63651), send);
        if (asked)
            engraver_->Command("release");
        EXPECT_EQ(send.Wait(), 1) << ReadFile(Errors());
        ASSERT_EQ(engraver_->Quit(), 0);
        engraver_.reset();
    }
    ASSERT_TRUE(asked) << ReadFile(Errors());
    std::string errors = ReadFile(Errors());
    EXPECT_NE(errors.find(platform::LoadString(63652)), std::string::npos) << errors;
    EXPECT_LT(errors.find(platform::LoadString(63651)), errors.find(platform::LoadString(63652)));
}

class CancelSignalTest : public SendCommandTest, public ::testing::WithParamInterface<int> {};

// SIGTERM, SIGHUP (the terminal closed) and Ctrl-C all cancel: the machine
// gets whole lines only, and the lock file goes with the tool.
TEST_P(CancelSignalTest, CancelsAtALineEndAndRemovesTheLockFile) {
    StartEngraver();
    std::string text;
    const std::string nc = WriteLongNc(&text);
    ChildProcess send = JobTool({"send", "--port", "COM31", "--model", "BL-40", nc}, Errors());
    ASSERT_NE(engraver_->WaitForEvent("first-byte"), "");
    EXPECT_TRUE(std::filesystem::exists(EngraverLockFile()));
    send.Signal(GetParam());
    EXPECT_EQ(send.Wait(), 1) << ReadFile(Errors());
    EXPECT_NE(ReadFile(Errors()).find("Cancelling"), std::string::npos) << ReadFile(Errors());
    EXPECT_FALSE(std::filesystem::exists(EngraverLockFile()));
    ASSERT_EQ(engraver_->Quit(), 0);
    const std::string received = ReadFile(Received());
    ASSERT_FALSE(received.empty());
    EXPECT_LT(received.size(), text.size() / 2); // the job's start, not the built job's end
    EXPECT_EQ(received.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Signals, CancelSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Progress text to a pipe whose reader has gone (| head) does not cut the job.
TEST_F(SendCommandTest, AClosedPipeOnStandardErrorDoesNotCutTheJob) {
    StartEngraver();
    std::string nc = "G01X10Y20\r\nG01X30Y40\r\n";
    while (nc.size() < 20000)
        nc += nc;
    folders_.Home().Write("medium.nc", nc);
    const std::string file = folders_.Home().File("medium.nc");
    const std::string built = folders_.Home().File("built.job");
    ASSERT_EQ(JobTool({"build", "--model", "BL-40", "-o", built, file}, Errors()).Wait(), 0);
    // The reader takes the first bytes of the progress and goes away.
    const std::string command = std::string("'") + VELMORA_JOB +
                                "' send --port COM31 --model BL-40 '" + file +
                                "' 2>&1 >/dev/null | head -c 1 >/dev/null";
    ChildProcess shell({"/bin/bash", "-o", "pipefail", "-c", command}, {});
    EXPECT_EQ(shell.Wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(EngraverLockFile()));
    ASSERT_EQ(engraver_->Quit(), 0);
    EXPECT_EQ(ReadFile(Received()), ReadFile(built));
}

// A sender killed mid-job leaves the engraver's pty exclusive and its lock
// file behind: the engraver clears the mark once the sender has gone, and the
// next send removes the stale lock (saying so) and gets the whole job out.
TEST_F(SendCommandTest, AKilledSenderLeavesThePortFreeForTheNext) {
    StartEngraver();
    const std::string nc = WriteLongNc();
    ChildProcess killed = JobTool({"send", "--port", "COM31", "--model", "BL-40", nc}, Errors());
    ASSERT_NE(engraver_->WaitForEvent("first-byte"), "");
    killed.Signal(SIGKILL);
    killed.Wait();
    ASSERT_TRUE(std::filesystem::exists(EngraverLockFile()));
    ASSERT_NE(engraver_->WaitForEvent("exclusive-cleared"), "");
    const std::string built = folders_.Home().File("built.job");
    ASSERT_EQ(JobTool({"build", "--model", "BL-40", "-o", built, kNcFile}, Errors()).Wait(), 0);
    const std::string start = ReadFile(Received());
    EXPECT_EQ(JobTool({"send", "--port", "COM31", "--model", "BL-40", kNcFile}, Errors()).Wait(), 0)
        << ReadFile(Errors());
    EXPECT_NE(ReadFile(Errors()).find("removed the stale lock file " + EngraverLockFile()),
              std::string::npos)
        << ReadFile(Errors());
    ASSERT_EQ(engraver_->Quit(), 0);
    const std::string received = ReadFile(Received());
    ASSERT_GE(received.size(), ReadFile(built).size());
    EXPECT_EQ(received.substr(received.size() - ReadFile(built).size()), ReadFile(built));
}

// A machine that holds the line and never lets go: after the question to
// stop it, another SIGTERM ends the tool at once, which says that the
// machine still held the line and how much was not sent.
TEST_F(SendCommandTest, ASecondSigtermEndsTheWaitForAMachineThatNeverLetsGo) {
    StartEngraver({"--hold-after", "40"});
    const std::string nc = WriteLongNc();
    ChildProcess send = JobTool({"send", "--port", "COM31", "--model", "BL-40", nc}, Errors());
    ASSERT_NE(engraver_->WaitForEvent("hold"), "");
    ASSERT_TRUE(WaitUntilTheSenderStops());
    send.Signal(SIGTERM);
    ASSERT_TRUE(WaitForTextOrExit(Errors(), platform::LoadString(63651), send))
        << ReadFile(Errors());
    // Signals that come while the question is still open count for nothing.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (send.Running() && std::chrono::steady_clock::now() < limit) {
        send.Signal(SIGTERM);
        WaitForTextOrExit(Errors(), "were not sent", send);
    }
    EXPECT_EQ(send.Wait(), 1);
    const std::string errors = ReadFile(Errors());
    EXPECT_TRUE(std::regex_search(
        errors, std::regex("still held the line[^]*\\n?[0-9]+ bytes of the job were not sent")))
        << errors;
    EXPECT_EQ(errors.find(platform::LoadString(63652)), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(EngraverLockFile()));
    ASSERT_EQ(engraver_->Quit(), 0);
}

TEST_F(SendCommandTest, TheJobLogHoldsOneLineForADoneACancelledAndAnUnpluggedJob) {
    std::string text;
    const std::string nc = WriteLongNc(&text);
    StartEngraver();
    EXPECT_EQ(JobTool({"send", "--port", "COM31", "--model", "BL-40", kNcFile}, Errors()).Wait(), 0)
        << ReadFile(Errors());
    ASSERT_EQ(engraver_->Quit(), 0);
    StartEngraver(); // afresh: its first byte is the cancelled job's
    ChildProcess cancelled = JobTool({"send", "--port", "COM31", "--model", "BL-40", nc}, Errors());
    ASSERT_NE(engraver_->WaitForEvent("first-byte"), "");
    cancelled.Signal(SIGINT);
    EXPECT_EQ(cancelled.Wait(), 1);
    ASSERT_EQ(engraver_->Quit(), 0);
    StartEngraver({"--vanish-after", "5000"});
    EXPECT_EQ(JobTool({"send", "--port", "COM31", "--model", "BL-40", nc}, Errors()).Wait(), 1);

    const std::vector<job::JobLogEntry> jobs = LoggedJobs();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].End, job::JobEnd::Done);
    EXPECT_EQ(jobs[0].Sent, jobs[0].Total);
    EXPECT_EQ(jobs[0].Source, kNcFile);
    EXPECT_EQ(jobs[0].SourceSha256, platform::Sha256Hex(ReadFile(kNcFile)));
    EXPECT_EQ(jobs[0].SourceBytes, ReadFile(kNcFile).size());
    EXPECT_EQ(jobs[0].Program, "velmora-job");
    EXPECT_EQ(jobs[0].Port, "COM31");
    EXPECT_EQ(jobs[0].Device.rfind("/dev/pts/", 0), 0u) << jobs[0].Device;
    EXPECT_EQ(jobs[0].Model, "BL-40");
    EXPECT_EQ(jobs[1].End, job::JobEnd::Cancelled);
    EXPECT_LT(jobs[1].Sent, jobs[1].Total);
    EXPECT_GT(jobs[1].Total, text.size()); // the prologue and epilogue with it
    EXPECT_EQ(jobs[1].EndText(), "cancelled at byte " + std::to_string(jobs[1].Sent));
    EXPECT_EQ(jobs[2].End, job::JobEnd::PortGone);
    EXPECT_LT(jobs[2].Sent, jobs[2].Total);
    // The log names the NC text, never holds it.
    const std::string log = ReadFile(job::JobLogPath());
    EXPECT_EQ(log.find("G01X10Y20"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(job::JobLogPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folders_.Home().File("state/velmora").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SendCommandTest, CheckRefusesAJobOffItsPlateSendsNothingAndLogsTheRefusal) {
    StartEngraver();
    folders_.Home().Write("off.nc", "^60x20 drv 0 0 0\nG00 X5 Y2\nG01 X5 Y2 F600\nX5 Y2\n"
                                    "X62 Y18\nG00 X0 Y0\n");
    const std::string nc = folders_.Home().File("off.nc");
    EXPECT_EQ(JobTool({"send", "--check", "--port", "COM31", nc}, Errors()).Wait(), 3);
    EXPECT_NE(ReadFile(Errors()).find("check: The job reaches X = 62.0 mm; the plate is 60 mm "
                                      "wide."),
              std::string::npos)
        << ReadFile(Errors());
    // Without --check the finding is a warning and the job goes.
    EXPECT_EQ(JobTool({"send", "--port", "COM31", nc}, Errors()).Wait(), 0) << ReadFile(Errors());
    EXPECT_NE(ReadFile(Errors()).find("warning: " + nc + ": check: The job reaches X = 62.0 mm"),
              std::string::npos)
        << ReadFile(Errors());
    ASSERT_EQ(engraver_->Quit(), 0);
    const std::vector<job::JobLogEntry> jobs = LoggedJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].End, job::JobEnd::Refused);
    EXPECT_EQ(jobs[0].Sent, 0u);
    EXPECT_EQ(jobs[0].EndText(), "refused by the check");
    EXPECT_EQ(jobs[1].End, job::JobEnd::Done);
    EXPECT_EQ(ReadFile(Received()).size(), jobs[1].Total);
}

} // namespace
