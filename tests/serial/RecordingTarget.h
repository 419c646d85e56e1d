#pragma once

#include "platform/MessageBox.h"
#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"
#include "serial/TransmitResult.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What a transmit worker told its notify window and the operator, in order.
struct Report {
    enum Kind { Progress, Final, Status, Box } What;
    std::uintptr_t WParam = 0;
    unsigned Percent = 0; // Progress
    std::string Text;     // Status, Box
    std::chrono::steady_clock::time_point When;
};

// A notify window for tests: records every message with send semantics (the
// worker's call returns once it is recorded) and answers the worker's message
// boxes (through the installed box handler) with OK after running OnBox.
class RecordingTarget : public platform::MessageTarget {
public:
    RecordingTarget() {
        previous_ =
            platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& request) {
                std::function<void(const std::string&)> onBox;
                {
                    std::lock_guard guard(lock_);
                    Add(Report{Report::Box, 0, 0, request.Text, std::chrono::steady_clock::now()});
                    onBox = OnBox;
                }
                if (onBox)
                    onBox(request.Text);
                return platform::kIdOk;
            });
    }
    ~RecordingTarget() override { platform::SetMessageBoxHandler(std::move(previous_)); }

    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        std::lock_guard guard(lock_);
        auto now = std::chrono::steady_clock::now();
        if (message == platform::WM_TX_PROGRESS && lParam == 0)
            Add(Report{Report::Final, wParam, 0, {}, now});
        else if (message == platform::WM_TX_PROGRESS)
            Add(Report{Report::Progress,
                       wParam,
                       static_cast<unsigned>((lParam & 0xFFFF) * 100 / ((lParam >> 16) & 0xFFFF)),
                       {},
                       now});
        else if (message == platform::WM_TX_STATUS)
            Add(Report{Report::Status, wParam, 0, reinterpret_cast<const char*>(lParam), now});
        else if (message == platform::WM_TX_RESULT && finals_ == 0)
            result_ = *reinterpret_cast<const serial::TransmitResult*>(lParam);
        return 0;
    }

    // The worker's account of the job, told before its final message (kept
    // apart from the reports); nothing before it came.
    std::optional<serial::TransmitResult> Result() const {
        std::lock_guard guard(lock_);
        return result_;
    }

    // Waits until the final message has come (false after the safety limit,
    // which only a hung worker reaches).
    bool WaitForFinal(std::chrono::seconds limit = std::chrono::seconds(120)) {
        return WaitFor([this] { return finals_ > 0; }, limit);
    }
    bool WaitForProgress(std::chrono::seconds limit = std::chrono::seconds(60)) {
        return WaitFor([this] { return progresses_ > 0; }, limit);
    }

    std::vector<Report> Reports() const {
        std::lock_guard guard(lock_);
        return reports_;
    }
    std::vector<unsigned> Percents() const {
        std::vector<unsigned> percents;
        for (const Report& report : Reports())
            if (report.What == Report::Progress)
                percents.push_back(report.Percent);
        return percents;
    }
    int Count(Report::Kind kind) const {
        int count = 0;
        for (const Report& report : Reports())
            count += report.What == kind;
        return count;
    }

    // Runs on the worker's thread while it shows a box, before OK.
    std::function<void(const std::string&)> OnBox;

private:
    void Add(Report report) {
        finals_ += report.What == Report::Final;
        progresses_ += report.What == Report::Progress;
        reports_.push_back(std::move(report));
        changed_.notify_all();
    }
    template <typename Predicate> bool WaitFor(Predicate done, std::chrono::seconds limit) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, limit, done);
    }

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Report> reports_;
    int finals_ = 0;
    int progresses_ = 0;
    std::optional<serial::TransmitResult> result_;
    platform::MessageBoxHandler previous_;
};
