#pragma once

#include "job/JobLogEntry.h"
#include "platform/MessageTarget.h"
#include "serial/TransmitResult.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace ui {

class ProgressWindow;

// The notify window that a progress window gives to the port table. A
// worker holds on to its notify window until its final report, but the
// progress window can be destroyed before that (its owner, the main window,
// closing while the job runs). The relay outlives the window: it passes the
// reports on while the window exists, swallows them afterwards and deletes
// itself after the final one, which is the worker's last use of it.
class ProgressRelay : public QObject, public platform::MessageTarget {
    Q_OBJECT
public:
    explicit ProgressRelay(ProgressWindow* window);

    // Any thread; returns when the report has been handled. Once the
    // application object is gone (the process is ending) reports are
    // dropped at once, so that a worker cancelled at exit can release its
    // port instead of waiting for a window that no longer runs.
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;

    // The window is gone: later reports are dropped.
    void Detach() { window_ = nullptr; }

    // The job's line of the job log, written when the worker tells its
    // result: the relay, not the window, holds it, as the window may be gone
    // before the job ends.
    std::optional<job::JobLogEntry> LogEntry;

private:
    void LogJobEnd(const serial::TransmitResult& result);
    std::intptr_t Deliver(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    QPointer<ProgressWindow> window_;
};

} // namespace ui
