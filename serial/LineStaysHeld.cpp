#include "serial/LineStaysHeld.h"

#include "platform/serial/NamedEvents.h"

#include <algorithm>
#include <thread>

namespace serial {

namespace {

// The port's status; false once the port has gone.
bool Status(platform::SerialPort& port, platform::SerialStatus& status) {
    std::uint32_t errors = 0;
    return port.ClearCommError(errors, status) == platform::SerialError::None;
}

} // namespace

std::chrono::milliseconds HoldThreshold(std::chrono::milliseconds longestPause,
                                        std::chrono::milliseconds shortest,
                                        std::chrono::milliseconds longest) {
    return std::clamp(2 * longestPause, shortest, longest);
}

bool LineStaysHeld(platform::SerialPort& port, std::chrono::milliseconds shortest,
                   std::chrono::milliseconds longest, std::chrono::milliseconds poll) {
    for (;;) {
        platform::SerialStatus status;
        if (!Status(port, status) || !status.XoffHold)
            return false;
        const std::chrono::milliseconds threshold =
            HoldThreshold(std::chrono::milliseconds(status.LongestPauseMs), shortest, longest);
        const std::chrono::milliseconds heldFor(status.HeldForMs);
        if (heldFor > threshold)
            return true;
        std::this_thread::sleep_for(
            std::min(poll, threshold - heldFor + std::chrono::milliseconds(1)));
    }
}

bool WaitWhileHeld(platform::SerialPort& port, std::chrono::milliseconds poll,
                   const platform::Event* giveUp) {
    for (;;) {
        platform::SerialStatus status;
        if (!Status(port, status))
            return true;
        if (giveUp) {
            if (platform::WaitAny({giveUp}, static_cast<int>(poll.count())) == 0)
                return false;
        } else {
            std::this_thread::sleep_for(poll);
        }
        if (!status.XoffHold)
            return true;
    }
}

} // namespace serial
