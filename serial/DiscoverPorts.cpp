/*
 * Lists the system's serial devices whose port names have the COM form, as parallel lists of
 * number, description, device path and, on request, identity. The short overload runs the full one
 * and drops the paths. Devices with other names are skipped without making the call fail; only a
 * failed enumeration returns false.
 */
#include "serial/DiscoverPorts.h"

#include "platform/serial/DeclaredPorts.h"
#include "platform/serial/PortEnumeration.h"
#include "serial/IsAllDigits.h"

#include <cctype>

namespace serial {

namespace {

// The number of a port name "COM<digits>", any case; false for anything else
// and for a number too large to be a port's.
bool PortNumber(const std::string& name, unsigned& number) {
    // Requires at least one character after the prefix, and keeps the indexing below in range.
    if (name.size() < 4)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i])
            return false;
    std::string_view digits = std::string_view(name).substr(3);
    if (!IsAllDigits(digits))
        return false;
    unsigned long long value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after every digit, so value cannot overflow however long the name is:
        // COM4294967295 passes and COM4294967296 does not.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    number = static_cast<unsigned>(value);
    return true;
}

} // namespace

bool DiscoverPorts(std::vector<unsigned>& numbers, std::vector<std::string>& descriptions) {
    std::vector<std::string> devicePaths;
    return DiscoverPorts(numbers, descriptions, devicePaths);
}

bool DiscoverPorts(std::vector<unsigned>& numbers, std::vector<std::string>& descriptions,
                   std::vector<std::string>& devicePaths, std::vector<std::string>* warnings,
                   std::vector<std::string>* identities) {
    if (identities)
        identities->clear();
    // Cleared before enumerating, so a failure leaves empty lists, not the previous call's ports.
    numbers.clear();
    descriptions.clear();
    devicePaths.clear();
    std::vector<platform::SerialDevice> devices;
    if (!platform::EnumerateSerialDevices(devices, warnings))
        return false;
    for (const platform::SerialDevice& device : devices) {
        unsigned number = 0;
        if (!PortNumber(device.PortName, number))
            continue;
        // All lists grow together past this point, so one index means the same device in each.
        numbers.push_back(number);
        descriptions.push_back(device.Description.substr(0, kMaxDescriptionLength));
        devicePaths.push_back(device.DevicePath);
        if (identities)
            identities->push_back(platform::DeclaredNodeIdentity(device.DevicePath));
    }
    return true;
}

} // namespace serial
