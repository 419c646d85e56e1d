/*
 * Records what a progress window shows after each report, and lets a test wait until a port
 * reports a held line.
 */
#include "TransmissionTestSupport.h"

#include "serial/PortHold.h"

#include <QProgressBar>

void RecordingProgressWindow::DeclareMessageMap() {
    ProgressWindow::DeclareMessageMap();
    OnMessage(platform::WM_TX_PROGRESS, [this](std::uintptr_t, std::intptr_t lParam) {
        auto log = log_;
        // The final report (lParam 0) is noted before the base handler runs, so FinalSeen is
        // already set while that handler acts on it.
        if (lParam == 0) {
            std::lock_guard guard(log->Lock);
            log->FinalSeen = true;
        }
        OnProgress(lParam);
        // Read back only after the base handler has run, to log the updated controls; -1 stands
        // for a missing bar.
        if (lParam != 0) {
            std::lock_guard guard(log->Lock);
            log->Statuses.push_back(ItemText(1372));
            auto* bar = ControlAs<QProgressBar>(1181);
            log->BarPositions.push_back(bar ? bar->value() : -1);
        }
        return std::intptr_t{0};
    });
    OnMessage(platform::WM_TX_STATUS, [this](std::uintptr_t wParam, std::intptr_t lParam) {
        OnStatus(lParam, wParam);
        std::lock_guard guard(log_->Lock);
        log_->Statuses.push_back(ItemText(1372));
        return std::intptr_t{0};
    });
}

bool Engraver::WaitForPortHold() {
    if (WaitEvent("hold ").empty())
        return false;
    return WaitUntil([this] {
        const serial::PortTable::Rows& rows = serial::GetPortTable().CurrentRows();
        // Looked up anew on every poll; a port without a row keeps the wait going until its limit.
        int row = RowOf(port_);
        if (row < 0)
            return false;
        // The job's worker keeps the port open while the line is held.
        return PortReportsHold(rows[row].OpenPort.load());
    });
}
