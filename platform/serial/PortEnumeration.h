#pragma once

#include "platform/serial/ComNumber.h"
#include "platform/serial/SerialDevice.h"

#include <string>
#include <vector>

namespace platform {

// Port enumeration: the present serial devices, each with its port name and
// description. The device tree is read anew on every call (nothing is kept
// between calls); the devices found there come first, in order of their COM
// numbers, then the declared ports (DeclaredPorts.h) in declaration order.
// No two devices have one COM number: a declared port whose number a
// device of the tree or an earlier declaration already has, or whose name is
// "COM" and digits that are no port number (COM0, too many digits), is left
// out, and one line saying so is added to warnings (when given).
// Returns false, with no devices, when the device tree cannot be read.
bool EnumerateSerialDevices(std::vector<SerialDevice>& devices,
                            std::vector<std::string>* warnings = nullptr);

// The present device whose port name names the same port as portName ("COM5"
// also finds a device declared as "com05"); false when there is none.
bool FindSerialDevice(const std::string& portName, SerialDevice& device);

// Whether the device at devicePath is present now as the port portName: false
// when it has gone, and when that path now belongs to another port (another
// adapter that took the tty of an unplugged one), and when identity (the
// device's Identity at discovery) is not the identity of the node there now
// (another program's pty at a declared path).
bool IsPresentAs(const std::string& portName, const std::string& devicePath,
                 const std::string& identity = {});

// Whether a present device of the tree has been given the number (it then
// keeps it, and a declaration of that number is left out); devicePath names
// it. Reads only: gives no device a number.
bool NumberIsTakenInTheTree(unsigned number, std::string& devicePath);

// A port name that no present device, no declaration and no stored COM number
// uses: the lowest such "COM<n>".
std::string FreePortName();

// The root of the device tree, "/sys" unless changed. Tests point it at a tree
// of their own; set it before enumerating, from one thread.
void SetDeviceTreeRoot(const std::string& root);
std::string DeviceTreeRoot();

} // namespace platform
