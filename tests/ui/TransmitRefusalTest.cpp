// "7. Transmit" refuses what it cannot send as shown: a feed text whose
// leading number is below 1 (a job with F0 on every cutting move), and a
// vise the model lacks. It says so, sends nothing and keeps the window and
// its NC data for another try.

#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"

#include "job/JobFields.h"
#include "job/JobLog.h"
#include "platform/StringTable.h"
#include "settings/ProfileKeys.h"
#include "support/CaseName.h"
#include "support/ScopedEnv.h"
#include "ui/main/ExitAfterTransmit.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>

namespace {

namespace id = ui::id;

// The window on the virtual engraver with one NC data item from the spool
// file, whose vise command has gone out.
class TransmitRefusal : public testing::Test {
protected:
    void Open(int model, const std::string& fields,
              const std::string& nc = "G01 X10 Y5\r\nG01 X20 Y10\r\n",
              std::vector<std::string> engraverOptions = {}) {
        const std::string spool = folders_.Home().File("spool");
        std::filesystem::create_directories(spool);
        spoolFolder_.emplace("VELMORA_SPOOL_DIR", spool);
        std::ofstream(spool + "/ncdata.dat", std::ios::binary) << nc;
        job::ParseJobFields(fields);
        EXPECT_TRUE(settings::WriteInt(settings::kMachineType, model));
        engraver_ = std::make_unique<Engraver>(folders_, std::move(engraverOptions));
        ASSERT_TRUE(engraver_->Ready());
        serial::GetPortTable().Rebuild();
        window_ = std::make_unique<ui::MainWindow>();
        platform::ui::Dialog::SetApplicationMainWindow(window_.get());
        window_->Create();
        window_->KillTimer(ui::MainWindow::kPortWatchTimer);
        window_->show();
        ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); })) << "the vise command of the NC data";
    }
    // Ends the run; what the engraver received.
    std::string Received() {
        platform::ui::Dialog::SetApplicationMainWindow(nullptr);
        window_.reset();
        EXPECT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
        return engraver_->Quit();
    }
    void TearDown() override {
        platform::ui::Dialog::SetApplicationMainWindow(nullptr);
        window_.reset();
        ui::SetExitAfterTransmit(false);
        job::ParseJobFields("");
    }
    void ExpectRefusedWith(const std::string& text, std::size_t boxesBefore) {
        ASSERT_EQ(boxes_.Requests().size(), boxesBefore + 1);
        EXPECT_EQ(boxes_.Requests()[boxesBefore].Text, text);
        EXPECT_EQ(boxes_.Requests()[boxesBefore].Icon, platform::BoxIcon::Warning);
        EXPECT_FALSE(window_->HasEnded());
        EXPECT_TRUE(window_->isVisible());
        EXPECT_EQ(window_->NcDataList.Count(), 1) << "kept for another try";
    }

    SerialTestFolders folders_;
    std::optional<ScopedEnv> spoolFolder_;
    BoxRecorder boxes_;
    std::unique_ptr<Engraver> engraver_;
    std::unique_ptr<ui::MainWindow> window_;
};

struct FeedCase {
    const char* Name;
    const char* Typed;
    bool Sent;
};
void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.Name; }

// The refusal of a job that cannot be built names the line of the file, its
// header line counted, as velmora-job names it.
TEST_F(TransmitRefusal, AJobRefusedForItsTextNamesTheLineOfTheFile) {
    Open(0, "", "^20x10 FT1 50 0 0\r\nG01 X1 Y1\r\nG01 Z-5 (a (nested) note)\r\n");
    if (HasFatalFailure())
        return;
    const std::size_t before = boxes_.Requests().size();
    window_->PressButton(id::kTransmit);
    ASSERT_EQ(boxes_.Requests().size(), before + 1);
    EXPECT_EQ(boxes_.Requests()[before].Text.rfind("Line 3 of the NC text", 0), 0u)
        << boxes_.Requests()[before].Text;
    const std::string received = Received();
    EXPECT_EQ(received.find("X1"), std::string::npos) << "nothing of the job was sent";
}

class FeedAtTransmit : public TransmitRefusal, public testing::WithParamInterface<FeedCase> {};

TEST_P(FeedAtTransmit, OutsideOneToThirtyTwoIsRefusedAndNothingIsSent) {
    const FeedCase& c = GetParam();
    Open(0, "20x10 FT1 50 0 0");
    if (HasFatalFailure())
        return;
    const std::size_t before = boxes_.Requests().size();
    window_->SetItemText(id::kFeedRate, c.Typed);
    window_->PressButton(id::kTransmit);
    if (c.Sent) {
        EXPECT_TRUE(WaitUntil([&] { return window_->HasEnded(); }));
        EXPECT_EQ(boxes_.Requests().size(), before);
    } else {
        ExpectRefusedWith("Enter a feed rate from 1 to 32 mm/s.", before);
        EXPECT_EQ(window_->ItemText(id::kFeedRate), c.Typed) << "the edit stays as typed";
    }
    const std::string received = Received();
    // The flat vise command of the NC data came first; the job follows only
    // when it was sent.
    EXPECT_EQ(received.substr(0, 5), std::string("!VA;\0", 5));
    EXPECT_EQ(received.size() > 5, c.Sent) << testing::PrintToString(received);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Feeds, FeedAtTransmit,
    testing::Values(FeedCase{"NoNumber", "mm/s", false}, FeedCase{"Letters", "abc", false},
                    FeedCase{"Zero", "0mm/s", false}, FeedCase{"BelowOne", "0.9mm/s", false},
                    FeedCase{"One", "1mm/s", true}, FeedCase{"ThirtyTwo", "32mm/s", true},
                    FeedCase{"AboveThirtyTwo", "40mm/s", false},
                    FeedCase{"FarAbove", "320mm/s", false}),
    CaseName());
// clang-format on

struct ViseCase {
    const char* Name;
    int Model;
    const char* Fields;
    const char* ViseCommand; // sent when the NC data was selected; "" for none
    const char* Refusal;
};
void PrintTo(const ViseCase& c, std::ostream* os) { *os << c.Name; }

class ViseAtTransmit : public TransmitRefusal, public testing::WithParamInterface<ViseCase> {};

// NC data of the other family shows its own vises, greyed where the model
// lacks them: that job cannot be done on the machine.
TEST_P(ViseAtTransmit, AViseTheModelLacksIsRefused) {
    const ViseCase& c = GetParam();
    Open(c.Model, c.Fields);
    if (HasFatalFailure())
        return;
    const std::size_t before = boxes_.Requests().size();
    window_->PressButton(id::kTransmit);
    ExpectRefusedWith(c.Refusal, before);
    const std::string viseCommand = c.ViseCommand;
    EXPECT_EQ(Received(), viseCommand.empty() ? viseCommand : viseCommand + '\0');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Vises, ViseAtTransmit,
    testing::Values(
        ViseCase{"RingJobOnTheBl30", 3, "ring TR 57 1 18.2", "!VB0;",
                 "The BL-30 has no rotary vise.\r\n\r\nChoose the machine model that this job is "
                 "for."},
        ViseCase{"RingJobOnTheBl10", 5, "ring TR 57 1 18.2", "!VB0;",
                 "The BL-10 has no rotary vise.\r\n\r\nChoose the machine model that this job is "
                 "for."},
        // The BL-LOOP has no flat vise: selecting the job tells it none.
        ViseCase{"FlatJobOnTheBlLoop", 6, "20x10 FT1 50 0 0", "",
                 "The BL-LOOP has no flat vise.\r\n\r\nChoose the machine model that this job is "
                 "for."}),
    CaseName());
// clang-format on

// The job log of the window's jobs, in the test's own state folder.
class TransmitCheck : public TransmitRefusal {
protected:
    std::vector<job::JobLogEntry> LoggedJobs() {
        std::vector<job::JobLogEntry> entries;
        std::string problem;
        EXPECT_TRUE(job::ReadJobLog(entries, problem)) << problem;
        return entries;
    }
    ScopedEnv state_{"XDG_STATE_HOME", folders_.Home().File("state")};
};

// X 25 mm on a 20 mm wide plate.
const char kOffThePlate[] = "G01 X10 Y5\r\nG01 X25 Y10\r\n";

TEST_F(TransmitCheck, AJobOffItsPlateIsAskedAboutAndNoKeepsItAsItWas) {
    Open(0, "20x10 FT1 50 0 0", kOffThePlate);
    if (HasFatalFailure())
        return;
    window_->SetItemText(id::kFeedRate, "7mm/s");
    const std::size_t before = boxes_.Requests().size();
    window_->PressButton(id::kTransmit); // the recorder's answer is not Yes
    ASSERT_EQ(boxes_.Requests().size(), before + 1);
    const platform::MessageBoxRequest& question = boxes_.Requests()[before];
    EXPECT_EQ(question.Text, "The job reaches X = 25.0 mm; the plate is 20 mm wide.\r\n"
                             "The surface measurement probes X = 25.0 mm, Y = 10.0 mm, off the "
                             "20 x 10 mm plate.\r\n\r\nSend it anyway?");
    EXPECT_EQ(question.Buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(question.DefaultAnswer, platform::kIdNo);
    EXPECT_FALSE(window_->HasEnded());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->NcDataList.Count(), 1);
    EXPECT_EQ(window_->ItemText(id::kFeedRate), "7mm/s");
    const std::vector<job::JobLogEntry> jobs = LoggedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].End, job::JobEnd::Refused);
    EXPECT_EQ(jobs[0].Program, "velmora");
    EXPECT_EQ(jobs[0].Source, "spool");
    EXPECT_EQ(jobs[0].Port, engraver_->Port());
    EXPECT_EQ(jobs[0].Feed, "7mm/s");
    EXPECT_EQ(jobs[0].Sent, 0u);
    EXPECT_GT(jobs[0].Total, 0u);
    EXPECT_EQ(Received(), std::string("!VA;\0", 5)) << "nothing of the job was sent";
}

TEST_F(TransmitCheck, YesSendsTheJobAndTheLogSaysItWasDone) {
    Open(0, "20x10 FT1 50 0 0", kOffThePlate);
    if (HasFatalFailure())
        return;
    BoxRecorder yes(platform::kIdYes);
    window_->PressButton(id::kTransmit);
    ASSERT_EQ(yes.Requests().size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return window_->HasEnded(); }));
    ASSERT_TRUE(WaitUntil([&] { return LoggedJobs().size() == 1; }));
    const job::JobLogEntry job = LoggedJobs()[0];
    EXPECT_EQ(job.End, job::JobEnd::Done);
    EXPECT_EQ(job.Sent, job.Total);
    EXPECT_EQ(Received().size(), 5 + job.Total);
}

TEST_F(TransmitCheck, AJobOnItsPlateAsksNothingAndAnUnpluggedOneIsLoggedAsStopped) {
    std::string nc;
    while (nc.size() < 30000)
        nc += "G01 X10 Y5\r\nG01 X20 Y10\r\n";
    // The engraver that vanished takes no "quit": its pipe is closed.
    auto previousPipe = std::signal(SIGPIPE, SIG_IGN);
    Open(0, "20x10 FT1 50 0 0", nc, {"--vanish-after", "2000"});
    if (HasFatalFailure())
        return;
    const std::size_t before = boxes_.Requests().size();
    window_->PressButton(id::kTransmit);
    // The job that stopped comes back to the list, and the window with it.
    ASSERT_TRUE(WaitUntil([&] { return LoggedJobs().size() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return window_->isVisible() || window_->HasEnded(); }));
    const job::JobLogEntry job = LoggedJobs()[0];
    EXPECT_EQ(job.End, job::JobEnd::PortGone);
    EXPECT_LT(job.Sent, job.Total);
    EXPECT_EQ(job.SourceBytes, nc.size());
    // The first box is the worker's: the port has gone. No check question
    // came before it.
    ASSERT_GT(boxes_.Requests().size(), before);
    EXPECT_EQ(boxes_.Requests()[before].Text.rfind(platform::LoadString(63654), 0), 0u)
        << boxes_.Requests()[before].Text;
    Received();
    std::signal(SIGPIPE, previousPipe);
}

} // namespace
