// The main window's end of the instance channel, with real sockets: it
// listens only once its start-up has finished, and refuses a close request
// that it could not carry out while a dialog of its own is open.

#include "OtherProgram.h"
#include "PanelFixture.h"
#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"
#include "support/ChildProcess.h"

#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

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
    app::ParseJobFields("20x10 FT1 50 0 0");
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

} // namespace
