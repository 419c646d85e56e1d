#pragma once

#include "platform/serial/SerialPort.h"

#include <chrono>
#include <cstdint>
#include <thread>

// Waits until the port's hold state is as wanted: the port's own thread reads
// XOFF or XON a moment after the far end sent it. False after limit.
inline bool WaitForHoldState(platform::SerialPort& port, bool held, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::uint32_t errors = 0;
        platform::SerialStatus status;
        if (port.ClearCommError(errors, status) && status.XoffHold == held)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
