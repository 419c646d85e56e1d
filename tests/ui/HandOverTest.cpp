// NC data handed to the main window while its job runs: the hidden window
// reads it at once, and when the job has ended it comes back with the next
// item instead of ending the application; with nothing left it ends.

#include "HeldJob.h"
#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"

#include "job/JobFields.h"
#include "platform/StringTable.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/serial/DeviceAccessHint.h"
#include "settings/ProfileKeys.h"
#include "support/ReadFile.h"
#include "support/ScopedEnv.h"
#include "ui/main/ExitAfterTransmit.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"
#include "ui/main/ProgressWindow.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace id = ui::id;

std::string DataFile(const std::string& name) { return ReadTestData("nc/" + name); }

std::string JobParamsOf(const ui::MainWindow& window, int item) {
    const ui::NcDataItem* ncData = window.NcDataItemAt(item);
    return ncData ? ncData->JobParams : "<none>";
}

// The shown progress window of the job that runs.
ui::ProgressWindow* ActiveProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<ui::ProgressWindow*>(widget);
            progress && progress->isVisible())
            return progress;
    return nullptr;
}

class HandOverTest : public testing::Test {
protected:
    HandOverTest()
        : spool_(folders_.Home().File("spool")), spoolFolder_("VELMORA_SPOOL_DIR", spool_) {
        std::filesystem::create_directories(spool_);
    }
    void TearDown() override {
        EXPECT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
        if (window_) {
            window_->KillTimer(ui::MainWindow::kPortWatchTimer);
            window_->DestroyWindow();
        }
        ui::SetExitAfterTransmit(false);
        platform::ui::Dialog::SetApplicationMainWindow(nullptr);
        window_.reset();
        serial::GetPortTable().Rebuild();
    }

    void WriteSpool(const std::string& bytes) {
        std::ofstream(spool_ + "/ncdata.dat", std::ios::binary | std::ios::trunc) << bytes;
    }

    // The window as the start-up shows it, with a flat job from the spool
    // file and a machine model (so the engraver's port is selected).
    ui::MainWindow& Open() {
        EXPECT_TRUE(settings::WriteInt(settings::kMachineType, 0));
        job::ParseJobFields("N/A FT1 50 0 0");
        WriteSpool(HeldJob(DataFile("plate.nc")));
        serial::GetPortTable().Rebuild();
        window_ = std::make_unique<ui::MainWindow>();
        platform::ui::Dialog::SetApplicationMainWindow(window_.get());
        window_->Create();
        window_->show();
        return *window_;
    }

    // "7. Transmit" with the machine holding the line: the job runs.
    void TransmitAndHold(ui::MainWindow& window, Engraver& engraver) {
        ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
        window.PressButton(id::kTransmit);
        ASSERT_TRUE(window.isHidden());
        ASSERT_TRUE(engraver.WaitForPortHold());
    }

    std::intptr_t HandOver(ui::MainWindow& window, std::uintptr_t what, const std::string& fields) {
        return window.SendMessage(platform::WM_NCDATA_ARRIVED, what,
                                  reinterpret_cast<std::intptr_t>(fields.c_str()));
    }

    SerialTestFolders folders_;
    std::string spool_;
    ScopedEnv spoolFolder_;
    std::unique_ptr<ui::MainWindow> window_;
};

TEST_F(HandOverTest, JobsHandedOverWhileOneRunsWaitAndTheWindowComesBackWithTheFirst) {
    Engraver engraver(folders_, {"--hold-after", "8"});
    ASSERT_TRUE(engraver.Ready());
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    ASSERT_EQ(window.NcDataList.Count(), 1);
    TransmitAndHold(window, engraver);
    EXPECT_FALSE(window.IsTimerRunning(ui::MainWindow::kPortWatchTimer));

    // Two hand-overs, the spool file overwritten between them: each is read
    // at once, with the fields that came with it.
    WriteSpool(DataFile("ring-bl40.nc"));
    EXPECT_EQ(HandOver(window, platform::kNcDataWhileSending, "ring TR 57 1 18.2"), 1);
    WriteSpool(DataFile("nameplate.nc"));
    EXPECT_EQ(HandOver(window, platform::kNcDataWithJobFields, "60x20 FT1 60 0 0"), 1);
    WriteSpool("");
    EXPECT_EQ(HandOver(window, platform::kNcDataWithJobFields, "60x20 FT1 60 0 0"), 0)
        << "an empty spool file adds nothing";
    ASSERT_EQ(window.NcDataList.Count(), 2);
    EXPECT_EQ(JobParamsOf(window, 0), "ring TR 57 1 18.2");
    EXPECT_EQ(JobParamsOf(window, 1), "60x20 FT1 60 0 0");
    EXPECT_TRUE(window.isHidden()) << "the job still runs";

    engraver.Release();
    ASSERT_TRUE(WaitUntil([&] { return window.isVisible() || window.HasEnded(); }));
    EXPECT_FALSE(window.HasEnded()) << "NC data waits: the application goes on";
    EXPECT_FALSE(ui::ExitAfterTransmit());
    EXPECT_EQ(window.NcDataList.CurSel(), 0) << "the next job in line is selected";
    EXPECT_EQ(window.PresetType, 1) << "and shown: a ring";
    EXPECT_TRUE(window.IsTimerRunning(ui::MainWindow::kPortWatchTimer));
    EXPECT_FALSE(window.IsTimerRunning(ui::MainWindow::kModelPromptTimer));
    EXPECT_TRUE(window.Control(id::kTransmit)->isEnabled());
    // Back in the window, a second start's job is no longer taken: it asks
    // the question of a start with another Velmora running instead.
    WriteSpool(DataFile("plate.nc"));
    EXPECT_EQ(HandOver(window, platform::kNcDataWhileSending, "N/A FT1 50 0 0"),
              platform::kNotSendingAJob);
    EXPECT_EQ(window.NcDataList.Count(), 2);
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Requests()[0].Text;

    // The free port is told the ring vise of the selected item.
    ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
    const std::string received = engraver.Quit();
    const std::string ringVise = std::string("!VB0;") + '\0';
    ASSERT_GE(received.size(), ringVise.size());
    EXPECT_EQ(received.substr(received.size() - ringVise.size()), ringVise);
}

TEST_F(HandOverTest, WithNothingLeftTheApplicationEndsAfterTheJobAndTakesNoMore) {
    Engraver engraver(folders_, {"--hold-after", "8"});
    ASSERT_TRUE(engraver.Ready());
    ui::MainWindow& window = Open();
    TransmitAndHold(window, engraver);
    EXPECT_EQ(platform::ListInstances().size(), 1u) << "reachable while the job runs";
    engraver.Release();
    ASSERT_TRUE(WaitUntil([&] { return window.HasEnded(); }));
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(window.Result(), 0);
    // The ending window listens no more: nothing is handed to it.
    EXPECT_TRUE(platform::ListInstances().empty());
}

TEST_F(HandOverTest, AJobThatFailsComesBackToTheWaitingItemsToo) {
    // The machine vanishes mid-job, like an unplugged adapter (two vise
    // commands of six bytes go first). Telling the ended engraver to quit
    // then writes to a closed pipe.
    auto previousPipe = std::signal(SIGPIPE, SIG_IGN);
    Engraver engraver(folders_, {"--vanish-after", "20"});
    ASSERT_TRUE(engraver.Ready());
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    WriteSpool(DataFile("nameplate.nc"));
    // The item arrives before Transmit: it is the one left when the job ends.
    EXPECT_EQ(HandOver(window, platform::kNcDataWithJobFields, "60x20 FT1 60 0 0"), 1);
    window.NcDataList.SetCurSel(0);
    ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
    window.PressButton(id::kTransmit);
    ASSERT_TRUE(window.isHidden());
    ASSERT_TRUE(WaitUntil([&] { return window.isVisible() || window.HasEnded(); }));
    EXPECT_FALSE(window.HasEnded());
    // The job that stopped is back at its place, before the one that waited,
    // and shown.
    ASSERT_EQ(window.NcDataList.Count(), 2);
    EXPECT_EQ(JobParamsOf(window, 0), "N/A FT1 50 0 0");
    EXPECT_EQ(JobParamsOf(window, 1), "60x20 FT1 60 0 0");
    EXPECT_EQ(window.NcDataList.CurSel(), 0);
    EXPECT_TRUE(window.Control(id::kTransmit)->isEnabled());
    ASSERT_GE(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[0].Text,
              platform::LoadString(63654) + "\r\n\r\n" + platform::DeviceMissingHint())
        << "the worker says what the port did, with the hint";
    const std::string stopped = boxes.Requests()[1].Text;
    EXPECT_EQ(stopped.rfind("The job stopped at ", 0), 0u) << stopped;
    EXPECT_NE(stopped.find(" went away.\r\n\r\nThe job is back in the list at its place."),
              std::string::npos)
        << stopped;
    engraver.Quit();
    std::signal(SIGPIPE, previousPipe);
}

TEST_F(HandOverTest, AJobTheOperatorCancelsDoesNotComeBack) {
    Engraver engraver(folders_, {"--hold-after", "8"});
    ASSERT_TRUE(engraver.Ready());
    BoxRecorder boxes({platform::kIdYes});
    ui::MainWindow& window = Open();
    TransmitAndHold(window, engraver);
    auto* progress = ActiveProgressWindow();
    ASSERT_NE(progress, nullptr);
    progress->PressButton(2); // the cancel question, answered Yes
    engraver.Release();
    ASSERT_TRUE(WaitUntil([&] { return window.HasEnded(); })) << "nothing waits: the end";
    EXPECT_EQ(window.NcDataList.Count(), 0);
}

} // namespace
