#pragma once

#include "job/TimeLeft.h"

#include <QElapsedTimer>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>

class QLabel;

namespace platform::ui {
class Dialog;
}

namespace ui {

// The time left of a running transmission, shown right-aligned on a
// window's status line, or on its title line when the status text leaves no
// room there, or not at all when it fits neither without clipping. The
// estimate follows job::TimeLeft; the window reports progress and refreshes
// it once a second.
class TimeLeftLabel {
public:
    TimeLeftLabel(platform::ui::Dialog& window, int statusId, int titleId);
    ~TimeLeftLabel();
    TimeLeftLabel(const TimeLeftLabel&) = delete;
    TimeLeftLabel& operator=(const TimeLeftLabel&) = delete;

    // The job of totalBytes has started now.
    void Start(std::uint64_t totalBytes);
    // A progress report: percent of the job has been written.
    void OnProgress(int percent);
    // Shows the estimate for now.
    void Refresh();
    // Nothing more is shown (the job is being cancelled).
    void Stop();

    // What is shown: "" for nothing; and whether on the status line.
    std::string Text() const;
    bool OnStatusLine() const { return onStatusLine_; }

private:
    // Whether text fits beside what the line's control shows.
    bool PlaceOn(int id, const QString& text);

    platform::ui::Dialog& window_;
    const int statusId_;
    const int titleId_;
    QPointer<QLabel> label_;
    QElapsedTimer clock_;
    std::optional<job::TimeLeft> estimate_;
    std::uint64_t total_ = 0;
    bool stopped_ = false;
    bool onStatusLine_ = false;
};

} // namespace ui
