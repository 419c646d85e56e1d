#pragma once

#include <string>

namespace platform {

// One present serial device as port enumeration reports it.
struct SerialDevice {
    std::string PortName;    // "COM5": the number is stable for the device's socket
    std::string DevicePath;  // "/dev/ttyUSB0"
    std::string Description; // "Prolific USB-to-Serial Comm Port", "Communications Port", ...
};

} // namespace platform
