#include "job/TimeLeft.h"

#include <algorithm>
#include <cmath>

namespace job {

TimeLeft::TimeLeft(double start, std::uint64_t totalBytes, std::uint64_t chunkBytes)
    : start_(start), total_(static_cast<double>(totalBytes)),
      chunk_(static_cast<double>(std::max<std::uint64_t>(chunkBytes, 1))) {
    samples_.push_back({start, 0.0});
}

void TimeLeft::OnProgress(double now, std::uint64_t sentBytes) {
    const double sent = std::min(static_cast<double>(sentBytes), total_);
    if (now < samples_.back().Time || sent < samples_.back().Sent)
        return; // a report out of order says nothing new
    samples_.push_back({now, sent});
    // Keep one sample at or before the window that the next estimate needs.
    while (samples_.size() > 2 && samples_[1].Time <= now - kWindow)
        samples_.pop_front();
}

double TimeLeft::SentAt(double t) const {
    if (t <= samples_.front().Time)
        return samples_.front().Sent;
    for (std::size_t i = 1; i < samples_.size(); ++i) {
        const Sample& a = samples_[i - 1];
        const Sample& b = samples_[i];
        if (t <= b.Time)
            return b.Time > a.Time ? a.Sent + (b.Sent - a.Sent) * (t - a.Time) / (b.Time - a.Time)
                                   : b.Sent;
    }
    return samples_.back().Sent;
}

std::optional<double> TimeLeft::SecondsLeft(double now) const {
    if (now - start_ < kSettle)
        return std::nullopt;
    const Sample& last = samples_.back();
    if (last.Sent <= 0.0)
        return std::nullopt;
    const double left = total_ - last.Sent;
    if (left <= 0.0)
        return 0.0;
    // The rate over the window that ends at the last report. Between two
    // reports the bytes are taken as going out evenly, so a hold that ended
    // with a report is spread over the time it took.
    const double from = std::max(start_, last.Time - kWindow);
    const double rate = (last.Sent - SentAt(from)) / (last.Time - from);
    if (!(rate > 0.0) || !std::isfinite(rate))
        return std::nullopt;
    // Count down from the last report, but not past the end of the chunk
    // being written: a report that is overdue means the machine holds.
    const double pending = std::min(left, chunk_);
    const double since = std::max(0.0, now - last.Time);
    return std::max(left / rate - since, (left - pending) / rate);
}

std::string TimeLeftText(double seconds) {
    if (!(seconds >= 0.0) || seconds < 60.0)
        return "less than a minute";
    const double minutes = seconds / 60.0;
    long rounded;
    if (minutes < 9.5)
        rounded = std::lround(minutes);
    else if (minutes < 57.5)
        rounded = std::lround(minutes / 5.0) * 5;
    else
        rounded = std::lround(minutes / 10.0) * 10;
    if (rounded < 60)
        return "about " + std::to_string(rounded) + " min left";
    const long hours = rounded / 60, rest = rounded % 60;
    return "about " + std::to_string(hours) + " h" +
           (rest ? " " + std::to_string(rest) + " min" : std::string()) + " left";
}

} // namespace job
