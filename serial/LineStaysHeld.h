#pragma once

#include "platform/serial/SerialPort.h"

#include <chrono>

namespace serial {

// Whether the machine holds the port's output (XOFF in force) and goes on
// holding it for graceMs: the hold state is polled every pollMs, and an XON
// within that time means the XOFF was the machine's flow control, not a
// hold. False at once when the line is not held, and when the port has gone.
bool LineStaysHeld(platform::SerialPort& port, std::chrono::milliseconds grace,
                   std::chrono::milliseconds poll);

// Waits until the machine releases the line, polling every poll (and once
// more after the release); returns at once when the port has gone.
void WaitWhileHeld(platform::SerialPort& port, std::chrono::milliseconds poll);

} // namespace serial
