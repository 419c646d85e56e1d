// The main window's end of the instance channel, with real sockets: it
// listens only once its start-up has finished, and refuses a close request
// that it could not carry out while a dialog of its own is open.

#include "OtherProgram.h"
#include "PanelFixture.h"
#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"
#include "support/ChildProcess.h"

#include "job/JobFields.h"
#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/ui/Notifications.h"
#include "ui/main/MainWindowIds.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using InstanceWindowTest = PanelTest;

template <typename Call> auto FromOtherProgram(Call call) {
    return ::FromOtherProgram(call, [](auto done) { return WaitUntil(done); });
}

platform::InstanceAnswer Close(const std::string& socket) {
    return platform::SendInstanceRequest(socket, platform::WM_COMMAND, platform::IDCANCEL, 0,
                                         std::chrono::seconds(30));
}

// A start-up message box (here: a spool file too large to read) is shown
// before the window can be reached: a notice or a close request cannot
// arrive while its start-up would still overtake it.
TEST_F(InstanceWindowTest, TheWindowListensOnlyOnceItsStartUpHasFinished) {
    { std::ofstream spool(SpoolPath(), std::ios::binary); }
    std::filesystem::resize_file(SpoolPath(), 300ull << 20);
    BoxRecorder boxes;
    std::size_t windowsDuringStartUp = 99;
    boxes.OnBox([&](const platform::MessageBoxRequest&) {
        windowsDuringStartUp = platform::ListInstances().size();
    });
    Open();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(windowsDuringStartUp, 0u);
    EXPECT_EQ(platform::ListInstances().size(), 1u);
}

TEST_F(InstanceWindowTest, ACloseRequestWhileADialogIsOpenIsRefusedAndTheWindowStays) {
    ui::MainWindow& window = Open();
    window.show();
    const std::vector<std::string> sockets = platform::ListInstances();
    ASSERT_EQ(sockets.size(), 1u);

    QDialog question(&window);
    question.setModal(true);
    question.show();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == &question; }));
    EXPECT_EQ(FromOtherProgram([&] { return Close(sockets[0]).Reply; }),
              platform::InstanceReply::Refused);
    ProgramRun tool = FromOtherProgram([&] { return RunProgram({VELMORA_JOB, "close-all"}); });
    EXPECT_EQ(tool.Status, 1);
    EXPECT_EQ(tool.Out, "0\n");
    EXPECT_NE(
        tool.Err.find("the Velmora window of process " + std::to_string(getpid()) + " refused"),
        std::string::npos)
        << tool.Err;
    EXPECT_TRUE(window.isVisible()) << "nothing was carried out";

    // A notice is still taken: it needs nothing of the operator. (Choosing
    // its data tells the vise to a port that this test has not.)
    BoxRecorder noPort;
    WriteSpool("G01X5Y3\r\n");
    job::ParseJobFields("20x10 FT1 50 0 0");
    EXPECT_EQ(FromOtherProgram([&] {
                  return platform::SendInstanceRequest(sockets[0], platform::WM_NCDATA_ARRIVED, 0,
                                                       0, std::chrono::seconds(30))
                      .Reply;
              }),
              platform::InstanceReply::Handled);
    EXPECT_EQ(window.NcDataList.Count(), 1);

    question.close();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() != &question; }));
    EXPECT_EQ(FromOtherProgram([&] { return Close(sockets[0]).Reply; }),
              platform::InstanceReply::Handled);
    EXPECT_FALSE(window.isVisible());
}

// The private folder cannot be used (here: the fallback under TMPDIR is open
// to other users, as one made by someone else would be): the window says so
// once instead of running unreachable without a word.
TEST_F(InstanceWindowTest, AnUnusablePrivateFolderIsToldAtStartUp) {
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string base = home_.File("tmp");
    const std::string folder = base + "/velmora-" + std::to_string(::geteuid());
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", base.c_str(), 1);
    BoxRecorder boxes;
    Open();
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::unsetenv("TMPDIR");
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text,
              "Other programs cannot reach this Velmora window (a CAM program's notice, "
              "velmora-job, a second start): other users may use the folder " +
                  folder +
                  ".\r\n\r\nRemove that folder or set XDG_RUNTIME_DIR to a private folder of "
                  "your own, then start Velmora again.");
}

// Closing the window with jobs in the list asks first, No being the answer
// Enter gives; a close request of another program does not ask (its
// operator asked there already).
TEST_F(InstanceWindowTest, ClosingWithJobsInTheListAsksFirstUnlessAnotherProgramAsks) {
    BoxRecorder startUp; // no port: the start-up says so
    ui::MainWindow& window = Open();
    window.KillTimer(ui::MainWindow::kModelPromptTimer); // one question at a time here
    window.show();
    job::ParseJobFields("20x10 FT1 50 0 0");
    for (int job = 0; job < 2; ++job) {
        WriteSpool("G01X5Y3\r\n");
        window.SendMessage(platform::WM_NCDATA_ARRIVED, 0, 0);
    }
    ASSERT_EQ(window.NcDataList.Count(), 2);
    {
        BoxRecorder no(platform::kIdNo);
        window.PressButton(ui::id::kClose);
        ASSERT_EQ(no.Requests().size(), 1u);
        EXPECT_EQ(no.Requests()[0].Text,
                  "2 jobs are waiting in the list. Close Velmora and drop them?");
        EXPECT_EQ(no.Requests()[0].Buttons, platform::BoxButtons::YesNo);
        EXPECT_EQ(no.Requests()[0].DefaultAnswer, platform::kIdNo);
        EXPECT_FALSE(window.HasEnded());
        EXPECT_EQ(window.NcDataList.Count(), 2);
        window.NcDataList.SetCurSel(1);
        window.PressButton(ui::id::kRemove);
        window.SendCommand(static_cast<int>(platform::IDCANCEL), platform::ui::BN_CLICKED);
        ASSERT_EQ(no.Requests().size(), 2u);
        EXPECT_EQ(no.Requests()[1].Text,
                  "1 job is waiting in the list. Close Velmora and drop it?");
        EXPECT_FALSE(window.HasEnded());
    }
    BoxRecorder none;
    const std::vector<std::string> sockets = platform::ListInstances();
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_EQ(FromOtherProgram([&] { return Close(sockets[0]).Reply; }),
              platform::InstanceReply::Handled);
    EXPECT_TRUE(window.HasEnded());
    EXPECT_TRUE(none.Requests().empty()) << none.Requests()[0].Text;
}

TEST_F(InstanceWindowTest, ClosingWithAnEmptyListAsksNothing) {
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    const std::size_t before = boxes.Requests().size();
    window.PressButton(ui::id::kClose);
    EXPECT_TRUE(window.HasEnded());
    EXPECT_EQ(boxes.Requests().size(), before);
}

// The other program has its answer while the question that showing its
// item raises (job fields missing) is still open.
TEST_F(InstanceWindowTest, ANoticeIsAnsweredBeforeTheQuestionItsItemRaises) {
    BoxRecorder boxes;
    Open().KillTimer(ui::MainWindow::kModelPromptTimer);
    const std::vector<std::string> sockets = platform::ListInstances();
    ASSERT_EQ(sockets.size(), 1u);
    const std::size_t before = boxes.Requests().size();
    WriteSpool("G01X5Y3\r\n");
    std::atomic<bool> answered = false;
    bool answeredBeforeTheQuestion = false;
    boxes.OnBox([&](const platform::MessageBoxRequest&) {
        answeredBeforeTheQuestion =
            WaitUntil([&] { return answered.load(); }, std::chrono::seconds(10));
    });
    const platform::InstanceAnswer answer = FromOtherProgram([&] {
        platform::InstanceAnswer got = platform::SendInstanceTextRequest(
            sockets[0], platform::WM_NCDATA_ARRIVED, platform::kNcDataWithJobFields, "",
            std::chrono::seconds(30));
        answered = true;
        return got;
    });
    EXPECT_EQ(answer.Reply, platform::InstanceReply::Handled);
    EXPECT_EQ(answer.Result, 1);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Requests().size() > before; }));
    EXPECT_EQ(boxes.Requests()[before].Text.rfind("Wrong command parameter was given", 0), 0u);
    EXPECT_TRUE(answeredBeforeTheQuestion);
}

} // namespace
