#include "shell/EndOnSignal.h"

#include "ui/main/ProgressWindow.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace shell {

namespace {

// While jobs still end, the application looks this often whether they have.
constexpr int kIdleCheckMs = 50;

sigset_t EndSignals() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGHUP);
    return mask;
}

} // namespace

void EndOnSignal::BlockSignals() {
    const sigset_t mask = EndSignals();
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
}

EndOnSignal::EndOnSignal() {
    const sigset_t mask = EndSignals();
    descriptor_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (descriptor_ < 0)
        return; // no descriptor to be had: the signals stay blocked and do nothing
    notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { OnSignal(); });
}

EndOnSignal::~EndOnSignal() {
    delete notifier_;
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void EndOnSignal::OnSignal() {
    signalfd_siginfo info{};
    while (::read(descriptor_, &info, sizeof info) == sizeof info) {
    }
    ui::ProgressWindow::CancelEveryJob();
    EndOnceIdle();
}

void EndOnSignal::EndOnceIdle() {
    if (ui::ProgressWindow::LiveJobWindows() == 0) {
        // Every event loop ends, the main window's and any open question's.
        QCoreApplication::exit(0);
        return;
    }
    QTimer::singleShot(kIdleCheckMs, this, [this] { EndOnceIdle(); });
}

} // namespace shell
