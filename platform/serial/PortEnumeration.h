#pragma once

#include "platform/serial/SerialDevice.h"

#include <string>
#include <vector>

namespace platform {

// Port enumeration: the present serial devices, each with its port name and
// description. The device tree is read anew on every call (nothing is kept
// between calls); the devices found there come first, in order of their COM
// numbers, then the declared ports (DeclaredPorts.h) in declaration order.
// Returns false, with no devices, when the device tree cannot be read.
bool EnumerateSerialDevices(std::vector<SerialDevice>& devices);

// The present device whose port name names the same port as portName ("COM5"
// also finds a device declared as "com05"); false when there is none.
bool FindSerialDevice(const std::string& portName, SerialDevice& device);

// A port name that no present device, no declaration and no stored COM number
// uses: the lowest such "COM<n>".
std::string FreePortName();

// The root of the device tree, "/sys" unless changed. Tests point it at a tree
// of their own; set it before enumerating, from one thread.
void SetDeviceTreeRoot(const std::string& root);
std::string DeviceTreeRoot();

// The number n of a port name "COMn" (any case, at least one digit, nothing
// else), or 0 when the name is not of that form.
unsigned ComNumberOf(const std::string& portName);

} // namespace platform
