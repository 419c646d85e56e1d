#include "ui/main/ProgressWindow.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/WindowMessages.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/StaticControl.h"
#include "platform/ui/TextConversion.h"
#include "serial/PortTable.h"
#include "serial/TransmitWorker.h"
#include "ui/main/ExitAfterTransmit.h"
#include "ui/main/ProgressRelay.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <qdrawutil.h>

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

constexpr int kCloseButton = 2;
constexpr int kProgressBar = 1181;
constexpr int kStatus = 1372;
constexpr int kTitle = 1373;
constexpr int kHiddenButton = 1114;
constexpr unsigned kCancelQuestionText = 106;
constexpr unsigned kPercentText = 107;
// Height of the status line while cancelling: room for the worker's
// two-line status text.
constexpr int kCancellingStatusHeight = 32;
// Room left beside a progress window widened for its title.
constexpr int kScreenMargin = 40;

// The rows that belong to this window: a row whose next or running job
// reports to another window is left alone.
bool RowIsOurs(const serial::PortTable& table, int index, const ProgressRelay* relay) {
    if (index < 0 || index >= table.Count())
        return false;
    const platform::MessageTarget* notify =
        table.CurrentRows()[static_cast<std::size_t>(index)].NotifyWindow;
    return notify == nullptr || notify == relay;
}

} // namespace

int ProgressWindow::liveJobWindows_ = 0;
std::vector<ProgressWindow*> ProgressWindow::waiting_;

ProgressWindow::ProgressWindow() : Dialog(kTemplateId) {}

ProgressWindow::~ProgressWindow() {
    DestroyWindow();
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), this), waiting_.end());
    // A relay that no worker holds goes with the window; one that a worker
    // holds deletes itself after the job's final report.
    if (relay_ && !jobStarted_)
        delete relay_.data();
}

std::string ProgressWindow::BusyPortText(const std::string& portName) {
    return platform::FormatString(
        "%s is still sending another job.\r\n\r\nSend again when that job has ended.", portName);
}

std::string ProgressWindow::NotStartedText(const std::string& portName) {
    return platform::FormatString("The transmission to %s could not be started.", portName);
}

void ProgressWindow::CreateModeless() { Create(); }

void ProgressWindow::DeclareMessageMap() {
    OnMessage(platform::WM_TX_PROGRESS, [this](std::uintptr_t, std::intptr_t lParam) {
        OnProgress(lParam);
        return std::intptr_t{0};
    });
    OnMessage(platform::WM_TX_STATUS, [this](std::uintptr_t wParam, std::intptr_t lParam) {
        OnStatus(lParam, wParam);
        return std::intptr_t{0};
    });
    OnMessage(kNcHitTest, [](std::uintptr_t, std::intptr_t) { return kHitCaption; });
    OnMessage(platform::ui::WM_TIMER, [this](std::uintptr_t timer, std::intptr_t) {
        if (timer == kBusyWaitTimer)
            OnBusyWaitTimer();
        else if (timer == kTimeLeftTimer)
            timeLeft_.Refresh();
        return std::intptr_t{0};
    });
    OnMessage(platform::ui::WM_DESTROY, [this](std::uintptr_t, std::intptr_t) {
        OnDestroy();
        return std::intptr_t{0};
    });
}

void ProgressWindow::DoDataExchange(platform::ui::DataExchange& dx) {
    dx.Text(kTitle, TitleText);
    dx.Text(kStatus, StatusText);
}

bool ProgressWindow::OnInitDialog() {
    // The statics take the fields' values. The status line shows the
    // share sent from the start, not only once the first chunk has gone.
    if (StatusText.empty())
        StatusText = PercentText(0);
    Dialog::OnInitDialog();
    FitTitle();
    // The close glyph: the multiplication sign, a cross in any font.
    GlyphFont = platform::ui::FontWithCellHeight(platform::ui::StockDefaultGuiFont(), 11);
    if (QWidget* button = Control(kCloseButton))
        button->setFont(GlyphFont);
    SetItemText(kCloseButton, "\xC3\x97");
    // The bar counts percent.
    if (auto* bar = ControlAs<QProgressBar>(kProgressBar))
        bar->setRange(0, 100);
    // Centred over the owner.
    if (QWidget* owner = parentWidget()) {
        QRect area = owner->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    StartTransmission();
    // False: no control is given the focus.
    return false;
}

std::string ProgressWindow::PercentText(int percent) {
    char text[64];
    std::snprintf(text, sizeof text, platform::LoadString(kPercentText).c_str(), percent);
    return text;
}

void ProgressWindow::FitTitle() {
    if (TitleText.empty())
        return;
    // The window lists and task bars name the window by its title line.
    SetCaption(TitleText);
    auto* title = ControlAs<platform::ui::StaticControl>(kTitle);
    if (!title)
        return;
    // The whole title shows: the window grows to fit it, up to the width of
    // its screen; beyond that the title is shortened in its middle. The
    // buttons keep to the right edge, bar and status line grow with it.
    const QString text = platform::ui::DisplayText(TitleText);
    const int needed = title->fontMetrics().horizontalAdvance(text) + 2;
    int extra = std::max(0, needed - title->width());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int room = screen->availableGeometry().width() - kScreenMargin - width();
        if (extra > room) {
            extra = std::max(0, room);
            title->SetElideMiddle(true);
        }
    }
    if (extra == 0)
        return;
    setFixedSize(width() + extra, height());
    for (int grows : {kTitle, kStatus, kProgressBar})
        if (QWidget* control = Control(grows))
            control->resize(control->width() + extra, control->height());
    for (int moves : {kCloseButton, kHiddenButton})
        if (QWidget* control = Control(moves))
            control->move(control->x() + extra, control->y());
}

void ProgressWindow::StartTransmission() {
    relay_ = new ProgressRelay(this);
    relay_->LogEntry = std::move(LogEntry);
    ++liveJobWindows_;
    countedAsLive_ = true;
    const bool queued = std::any_of(waiting_.begin(), waiting_.end(), [this](ProgressWindow* w) {
        return w->PortIndex == PortIndex;
    });
    if (queued || serial::GetPortTable().IsBusy(PortIndex)) {
        // The port still runs an earlier job (a direct command a moment ago,
        // typically), or another job waits for it already: that job keeps
        // its window and its reports, and this one waits its turn, for a few
        // seconds at most.
        waiting_.push_back(this);
        waitTicks_ = 0;
        SetTimer(kBusyWaitTimer, kBusyWaitPeriod);
        return;
    }
    StageAndStart();
}

void ProgressWindow::OnBusyWaitTimer() {
    serial::PortTable& table = serial::GetPortTable();
    // The main window was closed meanwhile (which cancels every job): this
    // one is dropped too, never started afterwards.
    if (Dialog* main = ApplicationMainWindow(); main && main != this && main->HasEnded()) {
        StopWaiting();
        JobBuffer.Free();
        Close();
        return;
    }
    if (!table.IsBusy(PortIndex) && IsFirstWaitingForItsPort()) {
        StopWaiting();
        StageAndStart();
        return;
    }
    if (++waitTicks_ < kBusyWaitTicks)
        return;
    StopWaiting();
    JobBuffer.Free();
    MessageBox(BusyPortText(table.GetPortName(PortIndex)), platform::BoxButtons::Ok,
               platform::BoxIcon::Warning);
    Close();
}

bool ProgressWindow::IsFirstWaitingForItsPort() const {
    auto first = std::find_if(waiting_.begin(), waiting_.end(),
                              [this](ProgressWindow* w) { return w->PortIndex == PortIndex; });
    return first != waiting_.end() && *first == this;
}

void ProgressWindow::StopWaiting() {
    KillTimer(kBusyWaitTimer);
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), this), waiting_.end());
}

void ProgressWindow::StageAndStart() {
    serial::PortTable& table = serial::GetPortTable();
    const std::string port = table.GetPortName(PortIndex);
    const auto size = static_cast<std::uint32_t>(JobBuffer.Size());
    table.SetJobBuffer(PortIndex, std::move(JobBuffer), size);
    table.SetNotifyWindow(PortIndex, relay_.data());
    jobStarted_ = table.StartJob(PortIndex);
    if (jobStarted_) {
        timeLeft_.Start(size);
        SetTimer(kTimeLeftTimer, kTimeLeftPeriod);
    }
    if (!jobStarted_) {
        // Nothing will report: release the staged block and the window.
        table.SetNotifyWindow(PortIndex, nullptr);
        table.SetJobBuffer(PortIndex, platform::GlobalBlock(), 0);
        MessageBox(NotStartedText(port.empty() ? std::string("the port") : port),
                   platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        QMetaObject::invokeMethod(
            this, [this] { Close(); }, Qt::QueuedConnection);
    }
}

void ProgressWindow::OnProgress(std::intptr_t lParam) {
    const unsigned low = static_cast<unsigned>(lParam & 0xFFFF);
    const unsigned high = static_cast<unsigned>((lParam >> 16) & 0xFFFF);
    if (high == 0) {
        jobEnded_ = true;
        Close();
        return;
    }
    const int percent = static_cast<int>(static_cast<double>(low) / high * 100.0);
    percentSent_ = percent;
    StatusText = PercentText(percent);
    if (auto* bar = ControlAs<QProgressBar>(kProgressBar))
        bar->setValue(percent);
    UpdateData(false);
    timeLeft_.OnProgress(percent);
}

void ProgressWindow::OnStatus(std::intptr_t lParam, std::uintptr_t kind) {
    UpdateData(true);
    StatusText = lParam ? reinterpret_cast<const char*>(lParam) : "";
    UpdateData(false);
    timeLeft_.Refresh(); // the new text may leave the time no room
    // The worker asks the operator to stop the machine: once that is
    // answered, the close button (or Escape) ends the wait for a machine
    // that never lets go.
    if (kind == serial::kStopMachineStatus)
        ShowItem(kCloseButton, true);
}

void ProgressWindow::OnCancel() {
    // Once cancelling, another cancel is passed on without a question: after
    // the question to stop the machine it ends the wait for the machine.
    if (Cancelling == 1)
        CancelJobOfThisWindow();
    else
        AskToCancel();
}

void ProgressWindow::CancelEveryJob() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ProgressWindow*>(widget))
            window->CancelWithoutAsking();
}

void ProgressWindow::CancelWithoutAsking() {
    if (closing_)
        return;
    if (asking_)
        DismissOpenQuestion(); // its handler returns with No: cancelled here
    if (Cancelling == 1)
        CancelJobOfThisWindow();
    else
        CancelNow();
}

void ProgressWindow::CancelJobOfThisWindow() {
    serial::PortTable& table = serial::GetPortTable();
    if (table.IsBusy(PortIndex) && RowIsOurs(table, PortIndex, relay_.data()))
        table.CancelJob(PortIndex);
}

void ProgressWindow::AskToCancel() {
    if (Cancelling == 1 || asking_ || closing_)
        return;
    asking_ = true;
    QPointer<ProgressWindow> self(this);
    // The job goes on while the question is open; its reports are shown.
    int answer = MessageBox(platform::LoadString(kCancelQuestionText), platform::BoxButtons::YesNo,
                            platform::BoxIcon::None);
    if (!self)
        return;
    asking_ = false;
    if (jobEnded_) {
        // The job ended while the question was open: nothing is left to
        // cancel, and the window closes now.
        Close();
        return;
    }
    if (answer != platform::kIdYes || Cancelling == 1)
        return;
    CancelNow();
}

void ProgressWindow::CancelNow() {
    Cancelling = 1;
    if (IsTimerRunning(kBusyWaitTimer)) {
        // Nothing was sent yet: the job is dropped.
        StopWaiting();
        JobBuffer.Free();
        Close();
        return;
    }
    ShowCancellingLayout();
    CancelJobOfThisWindow();
}

void ProgressWindow::ShowCancellingLayout() {
    ShowItem(kCloseButton, false);
    ShowItem(kHiddenButton, false);
    ShowItem(kProgressBar, false);
    timeLeft_.Stop();
    KillTimer(kTimeLeftTimer);
    if (QWidget* status = Control(kStatus))
        status->setGeometry(status->x(), status->y(), width(), kCancellingStatusHeight);
}

void ProgressWindow::OnDestroy() {
    StopWaiting();
    serial::PortTable& table = serial::GetPortTable();
    if (jobStarted_ && table.IsBusy(PortIndex) && RowIsOurs(table, PortIndex, relay_.data()))
        table.CancelJob(PortIndex);
    if (relay_)
        relay_->Detach();
    if (countedAsLive_ && Ended)
        Ended(
            JobEnd{jobStarted_, jobStarted_ && percentSent_ >= 100, Cancelling == 1, percentSent_});
    const bool last = countedAsLive_ && --liveJobWindows_ == 0;
    countedAsLive_ = false;
    if (ExitAfterTransmit() && last) {
        // The end of the application, once no other window's job is still
        // running or waiting (a whole job is never cut off because a direct
        // command's window happened to end first): the main window's modal
        // run ends (with exit code 0) once this handler has returned.
        // A main window that handles the end itself may instead carry on
        // with NC data handed over while the job ran.
        if (platform::ui::Dialog* main = ApplicationMainWindow(); main && main != this)
            QMetaObject::invokeMethod(
                main,
                [main] {
                    if (main->SendMessage(platform::WM_JOBS_ENDED, 0, 0) == 0)
                        main->EndDialog(0);
                },
                Qt::QueuedConnection);
    }
}

void ProgressWindow::Close() {
    if (closing_)
        return;
    if (asking_) {
        // The question's handler closes the window when the box returns.
        DismissOpenQuestion();
        return;
    }
    closing_ = true;
    DestroyWindow();
    deleteLater();
}

void ProgressWindow::DismissOpenQuestion() {
    // The cancel question is answered No on the operator's behalf: the job
    // it asks about has ended. Only a shown progress window can ask it, and
    // only one is shown at a time.
    const QString question = platform::ui::DisplayText(platform::LoadString(kCancelQuestionText));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible() && box->text() == question)
            box->done(QMessageBox::No);
    }
}

void ProgressWindow::mousePressEvent(QMouseEvent* event) {
    // The title-less window is moved by any point that is not a control of
    // its own (the statics let the press through).
    QWidget* child = childAt(event->position().toPoint());
    const bool onControl =
        child && (child == Control(kProgressBar) || child == Control(kCloseButton) ||
                  child == Control(kHiddenButton));
    if (event->button() == Qt::LeftButton && !onControl &&
        SendMessage(kNcHitTest, 0, 0) == kHitCaption) {
        if (windowHandle() && windowHandle()->startSystemMove()) {
            event->accept();
            return;
        }
        dragging_ = true;
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    Dialog::mousePressEvent(event);
}

void ProgressWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    Dialog::mouseMoveEvent(event);
}

void ProgressWindow::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    // A shown progress window takes the focus (the main window has gone), so
    // Escape reaches its cancel command at once.
    raise();
    activateWindow();
}

void ProgressWindow::paintEvent(QPaintEvent* event) {
    Dialog::paintEvent(event);
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false);
}

void ProgressWindow::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    Dialog::mouseReleaseEvent(event);
}

} // namespace ui
