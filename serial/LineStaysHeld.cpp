#include "serial/LineStaysHeld.h"

#include <thread>

namespace serial {

namespace {

bool Held(platform::SerialPort& port) {
    std::uint32_t errors = 0;
    platform::SerialStatus status;
    return port.ClearCommError(errors, status) == platform::SerialError::None && status.XoffHold;
}

} // namespace

bool LineStaysHeld(platform::SerialPort& port, std::chrono::milliseconds grace,
                   std::chrono::milliseconds poll) {
    const auto end = std::chrono::steady_clock::now() + grace;
    for (;;) {
        if (!Held(port))
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(poll, end - now));
    }
}

void WaitWhileHeld(platform::SerialPort& port, std::chrono::milliseconds poll) {
    for (;;) {
        std::uint32_t errors = 0;
        platform::SerialStatus status;
        if (port.ClearCommError(errors, status) != platform::SerialError::None)
            return;
        std::this_thread::sleep_for(poll);
        if (!status.XoffHold)
            return;
    }
}

} // namespace serial
