/*
 * Tells a lasting XOFF hold from passing flow control by polling the port's status. LineStaysHeld
 * reads a fresh status each round, lets HoldThreshold turn the longest ended pause into a limit
 * and compares the hold's age with it; WaitWhileHeld waits for a release. Both sleep through
 * SleepUnless, which an event can cut short, and take a failed status read for a port that has
 * gone.
 */
#include "serial/LineStaysHeld.h"

#include "platform/serial/NamedEvents.h"

#include <algorithm>
#include <thread>

namespace serial {

namespace {

using std::chrono::milliseconds;

// The port's status; false once the port has gone.
bool Status(platform::SerialPort& port, platform::SerialStatus& status) {
    std::uint32_t errors = 0;
    return port.ClearCommError(errors, status) == platform::SerialError::None;
}

// Sleeps for period, or less when again (may be null) is signalled: true
// then.
bool SleepUnless(const platform::Event* again, milliseconds period) {
    if (!again) {
        std::this_thread::sleep_for(period);
        return false;
    }
    // WaitAny returns the index of the signalled event, so 0 is again; a time-out gives another
    // value.
    return platform::WaitAny({again}, static_cast<int>(period.count())) == 0;
}

} // namespace

milliseconds HoldThreshold(std::optional<milliseconds> longestPause, milliseconds shortest,
                           milliseconds longest) {
    if (!longestPause)
        return longest;
    // With limits of 2000 and 10000 ms, a longest pause of 3000 gives 6000, one of 500 gives 2000
    // and one of 8000 gives 10000.
    return std::clamp(2 * *longestPause, shortest, longest);
}

bool LineStaysHeld(platform::SerialPort& port, milliseconds shortest, milliseconds longest,
                   milliseconds poll, const HoldWatch& watch) {
    const auto start = std::chrono::steady_clock::now();
    bool noticed = false;
    for (;;) {
        platform::SerialStatus status;
        if (!Status(port, status) || !status.XoffHold)
            return false;
        const std::optional<milliseconds> pace =
            status.PausesEnded ? std::optional(milliseconds(status.LongestPauseMs)) : std::nullopt;
        const milliseconds threshold = HoldThreshold(pace, shortest, longest);
        const milliseconds heldFor(status.HeldForMs);
        // The test is strict, hence the extra 1 ms in the sleep below: held for 5900 of 6000 ms,
        // the loop sleeps at most 101 ms.
        if (heldFor > threshold)
            return true;
        const milliseconds waited =
            std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
        if (!noticed && watch.OnNotice && waited >= watch.NoticeAfter) {
            noticed = true;
            watch.OnNotice();
        }
        // Asked again: the operator's hold, unless the machine let go meanwhile.
        if (SleepUnless(watch.Again, std::min(poll, threshold - heldFor + milliseconds(1))))
            return Status(port, status) && status.XoffHold;
    }
}

bool WaitWhileHeld(platform::SerialPort& port, milliseconds poll, const platform::Event* giveUp) {
    for (;;) {
        platform::SerialStatus status;
        if (!Status(port, status))
            return true;
        // The status read before this sleep is judged after it, so a release is answered one poll
        // later, and giveUp signalled during that poll still gives false.
        if (SleepUnless(giveUp, poll))
            return false;
        if (!status.XoffHold)
            return true;
    }
}

} // namespace serial
