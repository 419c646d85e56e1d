/*
 * Carries reports from the sending thread to the progress window on the relay's own thread.
 * SendMessage makes the crossing and waits for the answer. Deliver then logs a job's result if
 * there is an entry, passes the report on and spots the final one.
 */
#include "ui/main/ProgressRelay.h"

#include "job/JobLog.h"
#include "platform/WindowMessages.h"
#include "ui/main/ProgressWindow.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace ui {

ProgressRelay::ProgressRelay(ProgressWindow* window) : window_(window) {}

std::intptr_t ProgressRelay::SendMessage(unsigned message, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
    if (!QCoreApplication::instance())
        return 0;
    if (QThread::currentThread() == thread())
        return Deliver(message, wParam, lParam);
    std::intptr_t result = 0;
    // The sender is blocked until Deliver returns, so the captured locals stay valid. Called from
    // the relay's own thread this would deadlock, hence the direct call above.
    QMetaObject::invokeMethod(
        this, [&] { result = Deliver(message, wParam, lParam); }, Qt::BlockingQueuedConnection);
    // Nothing of the relay is touched after the report was handled: the
    // final report may already have scheduled its deletion.
    return result;
}

void ProgressRelay::LogJobEnd(const serial::TransmitResult& result) {
    std::string problem;
    if (!job::AppendJobEnd(std::move(*LogEntry), result, problem))
        std::fprintf(stderr, "velmora: %s\n", problem.c_str());
    LogEntry.reset();
}

std::intptr_t ProgressRelay::Deliver(unsigned message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
    // A high word of zero marks the end: 0x00640025 is 37 of 100, so not final.
    const bool final = message == platform::WM_TX_PROGRESS && ((lParam >> 16) & 0xFFFF) == 0;
    std::intptr_t result = 0;
    if (message == platform::WM_TX_RESULT && LogEntry)
        LogJobEnd(*reinterpret_cast<const serial::TransmitResult*>(lParam));
    if (window_)
        result = window_->SendMessage(message, wParam, lParam);
    // Deferred, as a member of this object is still running.
    if (final)
        deleteLater();
    return result;
}

} // namespace ui
