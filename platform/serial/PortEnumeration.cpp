#include "platform/serial/PortEnumeration.h"

#include "platform/serial/ComNumberStore.h"
#include "platform/serial/DeclaredPorts.h"
#include "platform/serial/SysfsSerialDevices.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

namespace platform {

namespace {

std::mutex& RootLock() {
    static std::mutex lock;
    return lock;
}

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

unsigned ComNumberOf(const std::string& portName) {
    if (portName.size() < 4 || portName.size() > 12)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(portName[i])) != "COM"[i])
            return 0;
    unsigned long number = 0;
    for (std::size_t i = 3; i < portName.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(portName[i])))
            return 0;
        number = number * 10 + static_cast<unsigned>(portName[i] - '0');
    }
    return number > 0xFFFFFFFFul ? 0 : static_cast<unsigned>(number);
}

bool EnumerateSerialDevices(std::vector<SerialDevice>& devices) {
    devices.clear();
    std::vector<SysfsTty> ttys;
    if (!ScanSysfsSerialDevices(DeviceTreeRoot(), ttys))
        return false;
    std::vector<SerialDevice> declared = ReadDeclaredPorts();
    std::set<unsigned> reserved;
    for (const SerialDevice& port : declared)
        if (unsigned number = ComNumberOf(port.PortName))
            reserved.insert(number);

    std::vector<std::string> keys;
    keys.reserve(ttys.size());
    for (const SysfsTty& tty : ttys)
        keys.push_back(tty.Key);
    std::vector<unsigned> numbers = ComNumberStore::NumbersFor(keys, reserved);

    std::vector<std::pair<unsigned, SerialDevice>> found;
    for (std::size_t i = 0; i < ttys.size(); ++i) {
        if (numbers[i] == 0)
            continue;
        found.push_back({numbers[i], SerialDevice{"COM" + std::to_string(numbers[i]),
                                                  "/dev/" + ttys[i].Name, ttys[i].Description}});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& item : found)
        devices.push_back(std::move(item.second));
    for (SerialDevice& port : declared)
        devices.push_back(std::move(port));
    return true;
}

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

std::string FreePortName() {
    std::set<unsigned> used = ComNumberStore::StoredNumbers();
    std::vector<SerialDevice> devices;
    EnumerateSerialDevices(devices);
    for (const SerialDevice& port : devices)
        used.insert(ComNumberOf(port.PortName));
    for (const SerialDevice& port : ReadDeclaredPorts())
        used.insert(ComNumberOf(port.PortName));
    unsigned number = 1;
    while (used.count(number))
        ++number;
    return "COM" + std::to_string(number);
}

} // namespace platform
