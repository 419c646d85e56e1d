// The progress window against the virtual engraver: real jobs over a pty,
// the worker's reports, the cancel question and what ends the window.

#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"

#include "platform/StringTable.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/StaticControl.h"
#include "support/CaseName.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/main/ExitAfterTransmit.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr int kCloseButton = 2;
constexpr int kBar = 1181;
constexpr int kStatus = 1372;
constexpr int kTitle = 1373;
constexpr int kHidden = 1114;

const std::string kQuestion = "Do you want to cancel transmission ?";
const std::string kStopNow = "Engraver must be stopped to cancel.\nStop engraver now.";
const std::string kStopped = "Engraver stopped...";
// The machine holds the line (XOFF) once the first bytes of a job came.
const std::vector<std::string> kHoldEarly = {"--hold-after", "64"};

class ProgressWindowTest : public testing::Test {
protected:
    void TearDown() override {
        ui::SetExitAfterTransmit(false);
        EXPECT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
        serial::GetPortTable().Rebuild();
    }

    // Starts the job on the engraver's row under a recording window.
    QPointer<RecordingProgressWindow> Start(const std::string& port, const std::string& bytes,
                                            const std::string& title = "") {
        serial::GetPortTable().Rebuild();
        auto* window = new RecordingProgressWindow(log_);
        window->PortIndex = RowOf(port);
        window->JobBuffer = BlockOf(bytes);
        window->TitleText = title;
        window->CreateModeless();
        return window;
    }

    SerialTestFolders folders_;
    std::shared_ptr<ProgressLog> log_ = std::make_shared<ProgressLog>();
};

TEST_F(ProgressWindowTest, TemplateAndInitialisation) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), JobText(4000), "Job 1");
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible()) << "created hidden";
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint) << "no title bar";
    EXPECT_EQ(window->ItemText(kTitle), "Job 1");
    EXPECT_EQ(window->StatusText, "0% Transmitted.")
        << "the share sent shows from the start, never the template text";
    auto* bar = window->ControlAs<QProgressBar>(kBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_FALSE(window->Control(kHidden)->isVisibleTo(window));
    EXPECT_FALSE(window->Control(kHidden)->isEnabled());
    // The close glyph: a cross in the window's own font.
    EXPECT_EQ(window->ItemText(kCloseButton), "\xC3\x97");
    EXPECT_EQ(window->Control(kCloseButton)->font(), window->GlyphFont);
    // The window is dragged by any point of its client area.
    EXPECT_EQ(window->SendMessage(ui::ProgressWindow::kNcHitTest, 0, 0),
              ui::ProgressWindow::kHitCaption);
    engraver.Release();
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

struct TitleCase {
    const char* Name;
    std::string Title;
    bool Shortened; // in its middle, the window as wide as the screen allows
};

void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.Name; }

class ProgressTitle : public ProgressWindowTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(ProgressTitle, TheWholeTitleShowsAndTheButtonsKeepToTheRightEdge) {
    const TitleCase& c = GetParam();
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), JobText(4000), c.Title);
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    ASSERT_TRUE(window);
    const platform::ui::DialogTemplate* form = platform::ui::FindDialogTemplate(408);
    const int templateWidth = window->MapDialogRect(QRect(0, 0, form->Width, 1)).width();
    auto* title = window->ControlAs<platform::ui::StaticControl>(kTitle);
    const int needed = title->fontMetrics().horizontalAdvance(QString::fromStdString(c.Title));
    EXPECT_EQ(window->windowTitle().toStdString(), c.Title) << "named by its title in window lists";
    EXPECT_EQ(window->ItemText(kTitle), c.Title) << "the text itself is kept whole";
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    if (c.Shortened) {
        EXPECT_LE(window->width(), screen);
        EXPECT_LT(title->width(), needed);
    } else {
        EXPECT_GE(title->width(), needed);
        EXPECT_GT(window->width(), templateWidth);
    }
    // The buttons as far from the right edge as in the template; bar and
    // status line as wide again as the window grew.
    const int grown = window->width() - templateWidth;
    const QRect button = window->MapDialogRect(QRect(120, 28, 9, 11));
    EXPECT_EQ(window->Control(kCloseButton)->x(), button.x() + grown);
    const QRect bar = window->MapDialogRect(QRect(3, 30, 115, 8));
    EXPECT_EQ(window->Control(kBar)->width(), bar.width() + grown);
    EXPECT_EQ(window->StatusText, "0% Transmitted.");
    engraver.Release();
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Titles, ProgressTitle,
    testing::Values(TitleCase{"PortOfALongModelName",
                              "Transmitting to [USB] BL-LOOP (COM12)...", false},
                    TitleCase{"WiderThanTheScreen",
                              "Transmitting to [USB] " + std::string(400, 'W') + " (COM12)...",
                              true}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.Name); });
// clang-format on

TEST_F(ProgressWindowTest, DraggedByAnyFreePointButNotByTheBarOrTheButton) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), JobText(4000));
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    struct Drag {
        QPoint From;
        bool Moves;
    };
    const QPoint onStatus = window->Control(kStatus)->geometry().center();
    const QPoint onTitle = window->Control(kTitle)->geometry().topLeft() + QPoint(2, 2);
    const QPoint onBar = window->Control(kBar)->geometry().center();
    const QPoint onButton = window->Control(kCloseButton)->geometry().center();
    for (const Drag& drag :
         {Drag{onStatus, true}, Drag{onTitle, true}, Drag{onBar, false}, Drag{onButton, false}}) {
        SCOPED_TRACE(drag.From.x());
        const QPoint before = window->pos();
        QWidget* target = window->childAt(drag.From);
        QWidget* receiver = target ? target : window.data();
        QPoint local = receiver->mapFrom(window, drag.From);
        QTest::mousePress(receiver, Qt::LeftButton, {}, local);
        QTest::mouseMove(receiver, local + QPoint(20, 10));
        QTest::mouseRelease(receiver, Qt::LeftButton, {}, local + QPoint(20, 10));
        if (drag.Moves)
            EXPECT_EQ(window->pos(), before + QPoint(20, 10));
        else
            EXPECT_EQ(window->pos(), before);
        window->move(before);
    }
    engraver.Release();
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

struct ReportCase {
    const char* Name;
    unsigned Low;
    unsigned High;
    const char* Text;
    int Bar;
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.Name; }

class ProgressReportTest : public ProgressWindowTest,
                           public testing::WithParamInterface<ReportCase> {};

TEST_P(ProgressReportTest, ReportShowsTruncatedPercentInTextAndBar) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), JobText(4000));
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    ASSERT_TRUE(window);
    const ReportCase& c = GetParam();
    window->SendMessage(platform::WM_TX_PROGRESS, 0,
                        static_cast<std::intptr_t>((c.High << 16) | c.Low));
    EXPECT_EQ(window->ItemText(kStatus), c.Text);
    EXPECT_EQ(window->StatusText, c.Text);
    EXPECT_EQ(window->ControlAs<QProgressBar>(kBar)->value(), c.Bar);
    engraver.Release();
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reports, ProgressReportTest,
                         testing::Values(ReportCase{"Half", 50, 100, "50% Transmitted.", 50},
                                         ReportCase{"None", 0, 100, "0% Transmitted.", 0},
                                         ReportCase{"All", 100, 100, "100% Transmitted.", 100},
                                         ReportCase{"OneThirdCutTo33", 1, 3, "33% Transmitted.", 33},
                                         ReportCase{"TwoThirdsCutTo66", 2, 3, "66% Transmitted.", 66},
                                         ReportCase{"AllOfASmallJob", 7, 7, "100% Transmitted.", 100}),
                         CaseName());
// clang-format on

TEST_F(ProgressWindowTest, WholeJobArrivesByteForByteAndTheFinalReportEndsTheWindow) {
    Engraver engraver(folders_);
    ASSERT_TRUE(engraver.Ready());
    const std::string job = JobText(20000);
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), job);
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    EXPECT_TRUE(log_->FinalSeen);
    ASSERT_FALSE(log_->Statuses.empty());
    EXPECT_EQ(log_->Statuses.back(), "100% Transmitted.");
    EXPECT_EQ(log_->BarPositions.back(), 100);
    EXPECT_EQ(engraver.Quit(), job);
}

// The port paces the job at the table's 19200 baud: about 16 s, with a
// report every 7.5 s. After the first one the time left shows beside the
// percentage, and a picture of it goes to <build>/screenshots.
TEST_F(ProgressWindowTest, TimeLeftShowsOnTheStatusLineAfterFiveSeconds) {
    Engraver engraver(folders_);
    ASSERT_TRUE(engraver.Ready());
    const std::string job = JobText(30000);
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), job, "[USB] ZK-9 (COM3)");
    ASSERT_TRUE(window);
    window->show();
    EXPECT_EQ(window->TimeLeft().Text(), ""); // nothing in the first seconds
    ASSERT_TRUE(WaitUntil([&] { return window.isNull() || !window->TimeLeft().Text().empty(); }));
    ASSERT_FALSE(window.isNull()) << "the job ended before the time left showed";
    EXPECT_TRUE(window->TimeLeft().OnStatusLine());
    EXPECT_EQ(window->TimeLeft().Text(), "less than a minute");
    // The percentage line stays as it was.
    EXPECT_NE(window->ItemText(kStatus).find("% Transmitted."), std::string::npos);
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/progress-408-time-left.png")));
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    EXPECT_EQ(engraver.Quit(), job);
}

TEST_F(ProgressWindowTest, FinalReportDestroysTheWindowWhateverWasShownLast) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), JobText(4000));
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    // The stopped job asks the operator to stop the held machine; the answer
    // releases it. Ready before the window goes, since the worker may ask at
    // once.
    BoxRecorder boxes(platform::kIdOk);
    boxes.OnBox([&](const platform::MessageBoxRequest&) { engraver.Release(); });
    window->SendMessage(platform::WM_TX_PROGRESS, 0, platform::MakeProgressParam(50));
    window->SendMessage(platform::WM_TX_PROGRESS, 0, 0);
    EXPECT_FALSE(window->isVisible());
    // Gone once the user-interface thread runs again; the job it asked for
    // was still running, so it is stopped.
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    EXPECT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
}

TEST_F(ProgressWindowTest, CancelAnsweredNoLetsTheJobGoOn) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    const std::string job = JobText(8000);
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), job);
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    {
        BoxRecorder boxes(platform::kIdNo);
        window->PressButton(kCloseButton);
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].Text, kQuestion);
        EXPECT_EQ(boxes.Requests()[0].Caption, platform::ApplicationName());
        EXPECT_EQ(boxes.Requests()[0].Buttons, platform::BoxButtons::YesNo);
        EXPECT_EQ(boxes.Requests()[0].Icon, platform::BoxIcon::None);
    }
    EXPECT_EQ(window->Cancelling, 0);
    EXPECT_TRUE(window->Control(kCloseButton)->isVisibleTo(window));
    EXPECT_TRUE(window->Control(kBar)->isVisibleTo(window));
    engraver.Release();
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    EXPECT_EQ(engraver.Quit(), job);
}

TEST_F(ProgressWindowTest, CancelWhileTheMachineHoldsTheLineAsksToStopItThenCloses) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    const std::string job = JobText(30000);
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), job);
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    window->show();
    BoxRecorder boxes(platform::kIdYes);
    // The worker asks the operator to stop the machine; the operator does.
    boxes.OnBox([&](const platform::MessageBoxRequest& request) {
        if (request.Text == kStopNow)
            engraver.Release();
    });
    window->PressButton(kCloseButton);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Cancelling, 1);
    EXPECT_FALSE(window->Control(kCloseButton)->isVisibleTo(window));
    EXPECT_FALSE(window->Control(kHidden)->isVisibleTo(window));
    EXPECT_FALSE(window->Control(kBar)->isVisibleTo(window));
    QRect status = window->Control(kStatus)->geometry();
    EXPECT_EQ(status.topLeft(), window->MapDialogRect(QRect(3, 18, 125, 8)).topLeft());
    EXPECT_EQ(status.width(), window->width());
    EXPECT_EQ(status.height(), 32);
    // A second cancel while cancelling asks nothing.
    window->SendCommand(kCloseButton, 0);
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    ASSERT_EQ(boxes.Requests().size(), 2u) << "the question and the worker's stop request";
    EXPECT_EQ(boxes.Requests()[1].Text, kStopNow);
    std::vector<std::string> statuses = log_->Statuses;
    auto stop = std::find(statuses.begin(), statuses.end(), kStopNow);
    ASSERT_NE(stop, statuses.end());
    EXPECT_NE(std::find(stop, statuses.end(), kStopped), statuses.end());
    std::string received = engraver.Quit();
    EXPECT_LT(received.size(), job.size());
    EXPECT_EQ(job.compare(0, received.size(), received), 0) << "what arrived is the job's start";
}

// A machine that holds the line and never lets go (switched off while
// holding): once the operator has answered the question to stop it, the
// close button shows again and ends the wait, with a message that says so.
TEST_F(ProgressWindowTest, AfterTheStopQuestionTheCloseButtonEndsTheWaitForTheMachine) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    const std::string job = JobText(30000);
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), job);
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    window->show();
    BoxRecorder boxes(platform::kIdYes);
    window->PressButton(kCloseButton);
    ASSERT_TRUE(
        WaitUntil([&] { return window && window->Control(kCloseButton)->isVisibleTo(window); }));
    EXPECT_NE(std::find(log_->Statuses.begin(), log_->Statuses.end(), kStopNow),
              log_->Statuses.end());
    // A press that comes while the stop question is still being answered
    // counts for nothing: the operator presses again.
    ASSERT_TRUE(WaitUntil([&] {
        if (window)
            window->PressButton(kCloseButton);
        return window.isNull();
    }));
    ASSERT_GE(boxes.Requests().size(), 3u);
    EXPECT_EQ(boxes.Requests()[1].Text, kStopNow);
    EXPECT_NE(boxes.Requests().back().Text.find("still held the line"), std::string::npos)
        << boxes.Requests().back().Text;
    EXPECT_EQ(std::find(log_->Statuses.begin(), log_->Statuses.end(), kStopped),
              log_->Statuses.end());
    EXPECT_LT(engraver.Quit().size(), job.size());
}

TEST_F(ProgressWindowTest, CancelWhileNotHeldClosesOnTheFinalReport) {
    // A slow line keeps the job running without any XOFF.
    Engraver engraver(folders_, {"--baud", "2400"});
    ASSERT_TRUE(engraver.Ready());
    const std::string job = JobText(20000);
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), job);
    ASSERT_TRUE(WaitUntil([&] { return !log_->Statuses.empty(); }));
    BoxRecorder boxes(platform::kIdYes);
    window->PressButton(kCloseButton);
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    ASSERT_EQ(boxes.Requests().size(), 1u) << "no stop request without a hold";
    EXPECT_EQ(std::find(log_->Statuses.begin(), log_->Statuses.end(), kStopNow),
              log_->Statuses.end());
    EXPECT_LT(engraver.Quit().size(), job.size());
}

TEST_F(ProgressWindowTest, JobEndingWhileTheQuestionIsOpenClosesTheWindowAfterIt) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    const std::string job = JobText(3000);
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), job);
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    BoxRecorder boxes(platform::kIdYes);
    bool stillThereAtFinal = false;
    boxes.OnBox([&](const platform::MessageBoxRequest& request) {
        if (request.Text != kQuestion)
            return;
        // The job ends while the operator thinks about the answer.
        engraver.Release();
        ASSERT_TRUE(WaitUntil([&] { return log_->FinalSeen; }));
        stillThereAtFinal = !window.isNull();
    });
    window->PressButton(kCloseButton);
    EXPECT_TRUE(stillThereAtFinal) << "the window outlives its open question";
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    EXPECT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(engraver.Quit(), job) << "nothing was left to cancel";
}

TEST_F(ProgressWindowTest, JobForABusyPortWaitsForItAndTheRunningJobKeepsItsWindow) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    // Short enough (about a second on the line once released) to end well
    // within the time a waiting window gives a busy port.
    const std::string first = JobText(2000);
    QPointer<RecordingProgressWindow> running = Start(engraver.Port(), first);
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    const int row = RowOf(engraver.Port());
    const auto* runningJob = serial::GetPortTable().CurrentRows()[row].RunningJob.load();
    auto otherLog = std::make_shared<ProgressLog>();
    QPointer<RecordingProgressWindow> second = new RecordingProgressWindow(otherLog);
    second->PortIndex = row;
    second->JobBuffer = BlockOf("!MT;");
    second->CreateModeless();
    EXPECT_TRUE(second->IsTimerRunning(ui::ProgressWindow::kBusyWaitTimer));
    ASSERT_TRUE(second->FireTimer(ui::ProgressWindow::kBusyWaitTimer));
    EXPECT_EQ(serial::GetPortTable().CurrentRows()[row].RunningJob.load(), runningJob)
        << "no second worker while the first runs";
    engraver.Release();
    ASSERT_TRUE(WaitUntil([&] { return running.isNull() && second.isNull(); }));
    EXPECT_TRUE(log_->FinalSeen) << "the running job reported to its own window";
    EXPECT_TRUE(otherLog->FinalSeen) << "and the waiting one got its own job's report";
    EXPECT_EQ(engraver.Quit(), first + "!MT;");
}

// A vise command waits for the port behind a command that runs; the port
// comes free before the waiting window looks again, and "7. Transmit" hands
// over the whole job in that moment: the job still goes after the vise
// command, never before it.
TEST_F(ProgressWindowTest, JobsWaitingForOnePortStartInTheOrderTheyCame) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    const std::string first = JobText(2000);
    QPointer<RecordingProgressWindow> running = Start(engraver.Port(), first);
    ASSERT_TRUE(engraver.WaitForPortHold());
    const int row = RowOf(engraver.Port());
    auto viseLog = std::make_shared<ProgressLog>();
    QPointer<RecordingProgressWindow> vise = new RecordingProgressWindow(viseLog);
    vise->PortIndex = row;
    vise->JobBuffer = BlockOf("!VB0;");
    vise->CreateModeless();
    ASSERT_TRUE(vise->IsTimerRunning(ui::ProgressWindow::kBusyWaitTimer));
    // The vise command's window does not look again until the port is free
    // (its wait is paused here, as if its next look were just due).
    vise->KillTimer(ui::ProgressWindow::kBusyWaitTimer);
    engraver.Release();
    ASSERT_TRUE(WaitUntil([&] { return !serial::GetPortTable().IsBusy(row); }));
    auto jobLog = std::make_shared<ProgressLog>();
    const std::string job = JobText(500);
    QPointer<RecordingProgressWindow> whole = new RecordingProgressWindow(jobLog);
    whole->PortIndex = row;
    whole->JobBuffer = BlockOf(job);
    whole->CreateModeless();
    EXPECT_TRUE(whole->IsTimerRunning(ui::ProgressWindow::kBusyWaitTimer))
        << "the job waits behind the vise command";
    vise->SetTimer(ui::ProgressWindow::kBusyWaitTimer, ui::ProgressWindow::kBusyWaitPeriod);
    ASSERT_TRUE(WaitUntil([&] { return running.isNull() && vise.isNull() && whole.isNull(); }));
    EXPECT_EQ(engraver.Quit(), first + "!VB0;" + job);
}

TEST_F(ProgressWindowTest, JobForAPortThatStaysBusyIsRefusedWithAMessage) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    // Short enough (about a second on the line once released) to end well
    // within the time a waiting window gives a busy port.
    const std::string first = JobText(2000);
    QPointer<RecordingProgressWindow> running = Start(engraver.Port(), first);
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    QPointer<ui::ProgressWindow> second = new ui::ProgressWindow;
    second->PortIndex = RowOf(engraver.Port());
    second->JobBuffer = BlockOf("!MT;");
    second->CreateModeless();
    BoxRecorder boxes;
    for (int tick = 0; tick < ui::ProgressWindow::kBusyWaitTicks && second; ++tick)
        second->FireTimer(ui::ProgressWindow::kBusyWaitTimer);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, ui::ProgressWindow::BusyPortText(engraver.Port()));
    EXPECT_EQ(boxes.Requests()[0].Icon, platform::BoxIcon::Warning);
    ASSERT_TRUE(WaitUntil([&] { return second.isNull(); }));
    EXPECT_FALSE(running.isNull());
    engraver.Release();
    ASSERT_TRUE(WaitUntil([&] { return running.isNull(); }));
    EXPECT_EQ(engraver.Quit(), first);
}

TEST_F(ProgressWindowTest, WholeJobWaitingBehindADirectCommandIsNotCutOffByItsEnd) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    ui::AboutDialog main;
    main.Create();
    platform::ui::Dialog::SetApplicationMainWindow(&main);
    // A long command still runs when "7. Transmit" hands its job over.
    const std::string command = JobText(3000);
    QPointer<RecordingProgressWindow> direct = Start(engraver.Port(), command);
    ASSERT_TRUE(engraver.WaitForPortHold());
    auto jobLog = std::make_shared<ProgressLog>();
    const std::string job = JobText(5000);
    QPointer<RecordingProgressWindow> whole = new RecordingProgressWindow(jobLog);
    whole->PortIndex = RowOf(engraver.Port());
    whole->JobBuffer = BlockOf(job);
    ui::SetExitAfterTransmit(true);
    whole->CreateModeless();
    engraver.Release();
    ASSERT_TRUE(WaitUntil([&] { return direct.isNull(); }));
    // Whatever the command's end posted has been handled by now.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(main.HasEnded()) << "the whole job has still to be sent";
    ASSERT_TRUE(WaitUntil([&] { return main.HasEnded(); }));
    EXPECT_TRUE(jobLog->FinalSeen);
    platform::ui::Dialog::SetApplicationMainWindow(nullptr);
    EXPECT_EQ(engraver.Quit(), command + job);
}

TEST_F(ProgressWindowTest, JobThatCannotStartIsReportedAndTheWindowCloses) {
    serial::GetPortTable().Rebuild();
    BoxRecorder boxes;
    QPointer<RecordingProgressWindow> window = new RecordingProgressWindow(log_);
    window->PortIndex = 3; // no such row
    window->JobBuffer = BlockOf("!MT;");
    window->CreateModeless();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, ui::ProgressWindow::NotStartedText("the port"));
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

TEST_F(ProgressWindowTest, EndOfAWholeJobEndsTheApplication) {
    Engraver engraver(folders_);
    ASSERT_TRUE(engraver.Ready());
    ui::AboutDialog main;
    main.Create();
    platform::ui::Dialog::SetApplicationMainWindow(&main);
    ui::SetExitAfterTransmit(true);
    const std::string job = JobText(5000);
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), job);
    EXPECT_FALSE(main.HasEnded());
    ASSERT_TRUE(WaitUntil([&] { return main.HasEnded(); }));
    EXPECT_EQ(main.Result(), 0);
    EXPECT_TRUE(window.isNull());
    platform::ui::Dialog::SetApplicationMainWindow(nullptr);
    EXPECT_EQ(engraver.Quit(), job);
}

TEST_F(ProgressWindowTest, WindowDeletedWhileItsJobRunsStopsTheJobSafely) {
    Engraver engraver(folders_, kHoldEarly);
    ASSERT_TRUE(engraver.Ready());
    const std::string job = JobText(30000);
    QPointer<RecordingProgressWindow> window = Start(engraver.Port(), job);
    ASSERT_TRUE(engraver.WaitForPortHold()) << "the machine holds the line";
    BoxRecorder boxes;
    boxes.OnBox([&](const platform::MessageBoxRequest& request) {
        if (request.Text == kStopNow)
            engraver.Release();
    });
    // As when the main window, its owner, goes away with it.
    delete window.data();
    // The worker still reports (its status texts and the final report) to
    // what it was given; nothing of the window is touched.
    ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
    EXPECT_FALSE(log_->FinalSeen);
    EXPECT_LT(engraver.Quit().size(), job.size());
}

} // namespace
