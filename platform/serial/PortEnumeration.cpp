/*
 * Merges the serial devices of the device tree with the declared ports into one list in which no
 * COM number stands twice. Tree devices get their numbers from ComNumberStore by key, declared
 * ports bring their own names, and the lookups below search the merged list. Listing is therefore
 * not a pure read: a device seen for the first time may have a number stored for it.
 */
#include "platform/serial/PortEnumeration.h"

#include "platform/serial/ComNumberStore.h"
#include "platform/serial/DeclaredPorts.h"
#include "platform/serial/SysfsSerialDevices.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace platform {

namespace {

std::mutex& RootLock() {
    static std::mutex lock;
    return lock;
}

// To be touched only with RootLock held; DeviceTreeRoot returns a copy so that callers can use it
// after the lock is released.
std::string& RootPath() {
    static std::string root = "/sys";
    return root;
}

} // namespace

void SetDeviceTreeRoot(const std::string& root) {
    std::lock_guard guard(RootLock());
    RootPath() = root;
}

std::string DeviceTreeRoot() {
    std::lock_guard guard(RootLock());
    return RootPath();
}

bool EnumerateSerialDevices(std::vector<SerialDevice>& devices,
                            std::vector<std::string>* warnings) {
    // Cleared before the scan, so a failure leaves an empty list and not an old one.
    devices.clear();
    std::vector<SysfsTty> ttys;
    if (!ScanSysfsSerialDevices(DeviceTreeRoot(), ttys))
        return false;
    std::vector<SerialDevice> declared = ReadDeclaredPorts(warnings);
    // Collected before numbers are given out, so a new adapter does not take a declared number. A
    // key stored earlier may still hold one; the owners check below settles that.
    std::set<unsigned> reserved;
    for (const SerialDevice& port : declared)
        if (unsigned number = ComNumberOf(port.PortName))
            reserved.insert(number);

    std::vector<std::string> keys;
    keys.reserve(ttys.size());
    for (const SysfsTty& tty : ttys)
        keys.push_back(tty.Key);
    // Runs parallel to keys and ttys: index i means the same device in all three.
    std::vector<unsigned> numbers = ComNumberStore::NumbersFor(keys, reserved, warnings);

    std::vector<std::pair<unsigned, SerialDevice>> found;
    for (std::size_t i = 0; i < ttys.size(); ++i) {
        if (numbers[i] == 0)
            continue;
        found.push_back({numbers[i], SerialDevice{"COM" + std::to_string(numbers[i]),
                                                  "/dev/" + ttys[i].Name, ttys[i].Description}});
    }
    // Sorted by number and not by name, as text order would put COM10 before COM2.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Whose each number is: a second port of one number would make a job
    // for the one go to the other.
    std::map<unsigned, std::string> owners;
    for (auto& item : found) {
        // The path is copied here before the next line moves the device away.
        owners.emplace(item.first, item.second.DevicePath);
        devices.push_back(std::move(item.second));
    }
    auto warn = [warnings](const SerialDevice& port, const std::string& why) {
        if (warnings)
            warnings->push_back("declared port " + port.PortName + " (" + port.DevicePath +
                                ") left out: " + why);
    };
    // Tree devices are already in owners, so they win over declarations, and among declarations
    // the earlier file name wins. Names that do not look like COM names skip the number check and
    // are listed as they are.
    for (SerialDevice& port : declared) {
        const unsigned number = ComNumberOf(port.PortName);
        if (number == 0 && LooksLikeComName(port.PortName)) {
            warn(port, port.PortName + " is no port number (COM1 to COM999999999)");
            continue;
        }
        if (number != 0) {
            // emplace keeps an existing entry: with COM3 at /dev/ttyUSB0 in the tree, a declared
            // COM3 at /dev/pts/3 is left out and the warning names /dev/ttyUSB0.
            auto [owner, isNew] = owners.emplace(number, port.DevicePath);
            if (!isNew) {
                warn(port,
                     "COM" + std::to_string(number) + " is already the port of " + owner->second);
                continue;
            }
        }
        devices.push_back(std::move(port));
    }
    return true;
}

// Compares by number where portName has one, so "com05" finds COM5; other names must match
// exactly. device is left untouched when nothing is found.
bool FindSerialDevice(const std::string& portName, SerialDevice& device) {
    std::vector<SerialDevice> devices;
    if (!EnumerateSerialDevices(devices))
        return false;
    const unsigned wanted = ComNumberOf(portName);
    for (const SerialDevice& candidate : devices) {
        bool same = wanted != 0 ? ComNumberOf(candidate.PortName) == wanted
                                : candidate.PortName == portName;
        if (same) {
            device = candidate;
            return true;
        }
    }
    return false;
}

// Name, path and node must all still agree. DeclaredNodeIdentity gives "" for a tree device, so
// identity must be "" for those; a portName without a COM number is never present.
bool IsPresentAs(const std::string& portName, const std::string& devicePath,
                 const std::string& identity) {
    std::vector<SerialDevice> devices;
    if (!EnumerateSerialDevices(devices))
        return false;
    const unsigned wanted = ComNumberOf(portName);
    for (const SerialDevice& device : devices)
        if (device.DevicePath == devicePath && wanted != 0 &&
            ComNumberOf(device.PortName) == wanted && DeclaredNodeIdentity(devicePath) == identity)
            return true;
    return false;
}

// Looks the keys up in the stored numbers instead of enumerating, so asking gives out no number. A
// device whose key has none stored yet does not count, and a failed scan answers false.
bool NumberIsTakenInTheTree(unsigned number, std::string& devicePath) {
    std::vector<SysfsTty> ttys;
    if (!ScanSysfsSerialDevices(DeviceTreeRoot(), ttys))
        return false;
    const std::map<std::string, unsigned> stored = ComNumberStore::StoredKeys();
    for (const SysfsTty& tty : ttys) {
        auto found = stored.find(tty.Key);
        if (found != stored.end() && found->second == number) {
            devicePath = "/dev/" + tty.Name;
            return true;
        }
    }
    return false;
}

// Joins three sources: stored numbers, which include unplugged adapters, the listed ports, and the
// declarations read directly, which still count when the tree scan fails. The name is not
// reserved, so a second call may return it again.
std::string FreePortName() {
    std::set<unsigned> used = ComNumberStore::StoredNumbers();
    std::vector<SerialDevice> devices;
    EnumerateSerialDevices(devices);
    for (const SerialDevice& port : devices)
        used.insert(ComNumberOf(port.PortName));
    for (const SerialDevice& port : ReadDeclaredPorts())
        used.insert(ComNumberOf(port.PortName));
    // Names without a number put 0 into used, which does no harm as the search starts at 1: {0, 1,
    // 2, 4} gives COM3.
    unsigned number = 1;
    while (used.count(number))
        ++number;
    return "COM" + std::to_string(number);
}

} // namespace platform
