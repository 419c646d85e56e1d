#pragma once

#include "job/JobLogEntry.h"
#include "platform/GlobalBlock.h"
#include "platform/ui/Dialog.h"
#include "ui/main/ProgressRelay.h"
#include "ui/main/TimeLeftLabel.h"

#include <QFont>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMouseEvent;

namespace ui {

// The window of one transmission (template 408): hands its job to the port
// table, shows the worker's reports, asks before cancelling and goes away
// when the job has ended. A whole job shows it; direct commands and typed
// commands leave it invisible, as the notify window of their job only.
//
// How a creator runs a job:
//   auto* window = new ProgressWindow;
//   window->PortIndex = row;                 // the port list item's data
//   window->JobBuffer = std::move(block);    // every byte is sent
//   window->TitleText = "...";               // optional
//   window->CreateModeless();                // stages and starts the job
//   window->show();                          // optional
// and forget it: it deletes itself once its window is destroyed. The port
// table owns the block from CreateModeless on.
//
// A port that is still busy with an earlier job is not given a second one
// while that runs: the window waits up to five seconds for the port, then
// stages its job; if the port is still busy then, it says so and closes.
// Jobs waiting for one port start in the order they were handed over, so a
// vise command that waits is never overtaken by the whole job that follows. The
// earlier job keeps reporting to its own window throughout. A job that
// cannot be started is reported and the window closes. With the
// application's ExitAfterTransmit set, the last window with a job to end
// tells the main window (WM_JOBS_ENDED), which ends the application or
// carries on with the NC data still waiting; a main window that does not
// handle that message has its modal run ended.
class ProgressWindow : public platform::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 408;
    // Window-message values of the hit test that lets the title-less window
    // be dragged by any point of its client area.
    static constexpr unsigned kNcHitTest = 0x0084;
    static constexpr std::intptr_t kHitCaption = 2;
    // While the port still runs an earlier job, the window checks every
    // kBusyWaitPeriod ms, kBusyWaitTicks times at most (5 s), whether it is
    // free before staging its own job.
    static constexpr unsigned kBusyWaitTimer = 1;
    static constexpr int kBusyWaitPeriod = 20;
    static constexpr int kBusyWaitTicks = 250;
    // Once a second while the job runs, the time left is shown again.
    static constexpr unsigned kTimeLeftTimer = 2;
    static constexpr int kTimeLeftPeriod = 1000;

    ProgressWindow();
    ~ProgressWindow() override;

    // Fields, in declaration order (the close button is control 2).
    std::string TitleText;
    std::string StatusText;
    QFont GlyphFont;
    int Cancelling = 0;
    std::int32_t PortIndex = -1;
    platform::GlobalBlock JobBuffer;
    // Set for a whole job: its line of the job log as it starts, written
    // with the worker's result when the job ends. Direct commands have none.
    std::optional<job::JobLogEntry> LogEntry;

    // Creates the window from its template without showing it; creating it
    // starts the transmission.
    void CreateModeless();

    // The text shown when the port is still busy with another job (%s: port).
    static std::string BusyPortText(const std::string& portName);
    // The text shown when a job could not be started (%s: port).
    static std::string NotStartedText(const std::string& portName);

    // Windows whose job is waiting for its port or running.
    static int LiveJobWindows() { return liveJobWindows_; }
    // The status line for a share sent: "37% Transmitted.".
    static std::string PercentText(int percent);

    // How the window's job ended, told to Ended (when set) as the window
    // goes: every byte written, or not (and then whether the operator
    // cancelled it, and the last share reported sent).
    struct JobEnd {
        bool Started = false;
        bool Completed = false;
        bool CancelledByOperator = false;
        int PercentSent = 0;
    };
    std::function<void(const JobEnd&)> Ended;

    // Cancels the job of every progress window as its close button does once
    // the question is answered Yes (an open question is answered No first);
    // for a window already cancelling, passes the cancel on again (which ends
    // a wait for a machine that still holds, once asked to stop it).
    static void CancelEveryJob();

    // The worker's report, also when it arrives through the relay.
    void OnProgress(std::intptr_t lParam);
    // kind: the report's wParam (1: the worker asks to stop the machine).
    void OnStatus(std::intptr_t lParam, std::uintptr_t kind = 0);

    // The time left as shown ("" for nothing), beside the status or the title.
    const TimeLeftLabel& TimeLeft() const { return timeLeft_; }

protected:
    void DeclareMessageMap() override;
    void DoDataExchange(platform::ui::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnCancel() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The title-less window draws its own raised dialog frame.
    void paintEvent(QPaintEvent* event) override;

private:
    void FitTitle();
    void StartTransmission();
    void OnBusyWaitTimer();
    // The queue of windows waiting for their port, oldest first.
    bool IsFirstWaitingForItsPort() const;
    void StopWaiting();
    void StageAndStart();
    void AskToCancel();
    void CancelWithoutAsking();
    void CancelNow();
    void CancelJobOfThisWindow();
    void ShowCancellingLayout();
    void OnDestroy();
    // Destroys the window and deletes the object once no handler of it is
    // still running (the cancel question may be open).
    void Close();
    void DismissOpenQuestion();

    // Cleared when the relay deletes itself after the job's final report.
    QPointer<ProgressRelay> relay_;
    bool jobStarted_ = false;
    int waitTicks_ = 0;
    // Windows whose job is waiting or running; user-interface thread only.
    static int liveJobWindows_;
    static std::vector<ProgressWindow*> waiting_;
    bool countedAsLive_ = false;
    int percentSent_ = 0;
    bool asking_ = false;
    bool jobEnded_ = false;
    bool closing_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
    TimeLeftLabel timeLeft_{*this, 1372, 1373}; // on the status line, else the title
};

} // namespace ui
