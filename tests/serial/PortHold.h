#pragma once

#include "platform/serial/SerialPort.h"

#include <chrono>
#include <cstdint>
#include <thread>

// Whether the port reports the hold state as wanted; false for no port.
inline bool PortReportsHold(platform::SerialPort* port, bool held = true) {
    std::uint32_t errors = 0;
    platform::SerialStatus status;
    return port && port->ClearCommError(errors, status) == platform::SerialError::None &&
           status.XoffHold == held;
}

// Waits until the port's hold state is as wanted: the port's own thread reads
// XOFF or XON a moment after the far end sent it. False after limit.
inline bool WaitForHoldState(platform::SerialPort& port, bool held, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (PortReportsHold(&port, held))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
