#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace job {

// The time a transmission still needs, from the bytes left and the rate at
// which the line took bytes over the last kWindow seconds up to the latest
// report, pauses of the machine (XOFF holds) included. Nothing is estimated
// in the first kSettle seconds, nor before a report with bytes sent, nor
// while the rate is 0.
//
// Progress arrives as the bytes go out (a few times a second, at most one
// chunk apart), so the count of bytes sent between two reports is taken as
// growing evenly (a hold is spread over the span it held up). After the last
// report the estimate counts down, but not past the end of the chunk being
// written: while the machine holds and the next report is overdue, the time
// stays where it is. Times are seconds on one
// steady clock; one thread (the caller's).
class TimeLeft {
public:
    static constexpr double kWindow = 10.0;
    static constexpr double kSettle = 5.0;

    // totalBytes: the job's length; chunkBytes: bytes written between reports.
    TimeLeft(double start, std::uint64_t totalBytes, std::uint64_t chunkBytes);

    // The line has taken sentBytes of the job by time now.
    void OnProgress(double now, std::uint64_t sentBytes);
    // Seconds left at time now, or nothing (see above).
    std::optional<double> SecondsLeft(double now) const;

private:
    struct Sample {
        double Time;
        double Sent;
    };
    // Bytes sent by time t, growing evenly between reports.
    double SentAt(double t) const;

    double start_;
    double total_;
    double chunk_;
    std::deque<Sample> samples_;
};

// The time left as the operator reads it: "less than a minute" under a
// minute, "about 3 min left" to the nearest minute up to ten, to the nearest
// five minutes up to an hour, and "about 1 h 20 min left" (to ten minutes)
// beyond.
std::string TimeLeftText(double seconds);

} // namespace job
