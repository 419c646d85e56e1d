#pragma once

#include <string>
#include <vector>

namespace platform {

// A serial tty found in the kernel's device tree.
struct SysfsTty {
    std::string Name;        // "ttyUSB0"
    std::string Key;         // where it sits: the same for the same adapter in the same socket
    std::string Description; // the device's kind as the port list shows it ("USB Serial Device")
};

// Lists the present serial ttys under root (normally "/sys"): on-board UARTs
// (ttyS*, only those with a UART behind them), USB-to-serial adapters
// (ttyUSB*) and USB modems/CDC devices (ttyACM*), on-board ports first, each
// kind in order of its tty number. Returns false when root/class/tty cannot
// be read (no device tree: discovery then finds nothing).
//
// Keys: a USB device is keyed by its interface's position in the USB tree
// ("usb:/devices/pci0000:00/.../1-2:1.0#0", the last number the port of a
// multi-port adapter), which survives re-plugging into the same socket and a
// new tty number; any other device by its tty name ("tty:ttyS0").
bool ScanSysfsSerialDevices(const std::string& root, std::vector<SysfsTty>& ttys);

} // namespace platform
