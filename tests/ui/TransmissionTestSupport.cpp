#include "TransmissionTestSupport.h"

#include <QProgressBar>

void RecordingProgressWindow::DeclareMessageMap() {
    ProgressWindow::DeclareMessageMap();
    OnMessage(platform::WM_TX_PROGRESS, [this](std::uintptr_t, std::intptr_t lParam) {
        auto log = log_;
        if (lParam == 0) {
            std::lock_guard guard(log->Lock);
            log->FinalSeen = true;
        }
        OnProgress(lParam);
        if (lParam != 0) {
            std::lock_guard guard(log->Lock);
            log->Statuses.push_back(ItemText(1372));
            auto* bar = ControlAs<QProgressBar>(1181);
            log->BarPositions.push_back(bar ? bar->value() : -1);
        }
        return std::intptr_t{0};
    });
    OnMessage(platform::WM_TX_STATUS, [this](std::uintptr_t, std::intptr_t lParam) {
        OnStatus(lParam);
        std::lock_guard guard(log_->Lock);
        log_->Statuses.push_back(ItemText(1372));
        return std::intptr_t{0};
    });
}
