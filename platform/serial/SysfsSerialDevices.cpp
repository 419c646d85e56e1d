/*
 * Looks once through root/class/tty, keeps the entries whose names parse as one of three kinds and
 * which have a device behind them, and gives each a key and a description. Links are resolved
 * first, because the position in the USB tree shows in the real device path and not in the class
 * folder. FindUsbPlace then splits that path into the interface folder, which becomes the key, and
 * the device folder, where the vendor id is read. The results gather in a local list with their
 * kind and number, so that they can be sorted before the names are handed out.
 */
#include "platform/serial/SysfsSerialDevices.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <tuple>

namespace platform {

namespace {

struct Kind {
    const char* Prefix;
    int Order;
};

// Order of the kinds in the result: on-board ports first, as COM1 is on-board
// on most PCs.
constexpr Kind kKinds[] = {{"ttyS", 0}, {"ttyACM", 1}, {"ttyUSB", 2}};

// The kind's order and the tty number, when name is one of ours.
bool ParseTtyName(const std::string& name, int& order, unsigned long& number) {
    for (const Kind& kind : kKinds) {
        std::string prefix = kind.Prefix;
        // The name must be longer than the prefix, so a bare "ttyS" is passed over.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string digits = name.substr(prefix.size());
        // At most six digits, so that std::stoul below can neither throw nor overflow. "ttyUSB12"
        // gives order 2 and number 12; "ttyS0x" is refused.
        if (!std::all_of(digits.begin(), digits.end(),
                         [](unsigned char c) { return std::isdigit(c); }) ||
            digits.size() > 6)
            return false;
        order = kind.Order;
        number = std::stoul(digits);
        return true;
    }
    return false;
}

std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // A file that cannot be opened gives an empty line, which callers treat like an empty
    // attribute.
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// "1-2:1.0", "3-1.4.2:1.1": a USB interface in the tree.
bool IsUsbInterface(const std::string& component) {
    std::string::size_type colon = component.find(':');
    // A PCI address such as "0000:00:14.0" has a colon but no hyphen, and a USB device folder such
    // as "1-2" has no colon; both are refused here.
    if (colon == std::string::npos || colon == 0 || component.find('-') == std::string::npos)
        return false;
    for (std::string::size_type i = 0; i < component.size(); ++i) {
        char c = component[i];
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == ':'))
            return false;
    }
    return component.find('.', colon) != std::string::npos;
}

struct UsbPlace {
    std::string Interface; // path of the interface folder
    std::string Device;    // path of the USB device folder (holds idVendor)
};

// Tests the components of an absolute path from the root down and stops at the first interface.
// For "/a/1-2/1-2:1.0/ttyUSB0" the match has start 6 and end 14, so Interface is "/a/1-2/1-2:1.0"
// and Device is "/a/1-2". On false, place is left as it was.
bool FindUsbPlace(const std::string& devicePath, UsbPlace& place) {
    std::string::size_type start = 0;
    while (start < devicePath.size()) {
        std::string::size_type slash = devicePath.find('/', start + 1);
        std::string::size_type end = slash == std::string::npos ? devicePath.size() : slash;
        std::string component = devicePath.substr(start + 1, end - start - 1);
        if (IsUsbInterface(component)) {
            place.Interface = devicePath.substr(0, end);
            place.Device = devicePath.substr(0, start);
            return true;
        }
        start = end;
    }
    return false;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

bool ScanSysfsSerialDevices(const std::string& root, std::vector<SysfsTty>& ttys) {
    ttys.clear();
    const std::string classFolder = root + "/class/tty";
    DIR* folder = opendir(classFolder.c_str());
    if (!folder)
        return false;
    // The device paths below are resolved, so the root must be resolved too before the two can be
    // compared.
    const std::string realRoot = RealPath(root);

    struct Found {
        int Order;
        unsigned long Number;
        SysfsTty Tty;
    };
    std::vector<Found> found;
    while (const dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        int order = 0;
        unsigned long number = 0;
        if (!ParseTtyName(name, order, number))
            continue;
        const std::string base = classFolder + "/" + name;
        const std::string device = RealPath(base + "/device");
        if (device.empty())
            continue; // no device behind it: a virtual tty
        SysfsTty tty;
        tty.Name = name;
        UsbPlace usb;
        // A ttyS port that sits on USB fails this test and is keyed by its USB place in the next
        // branch.
        if (order == 0 && !FindUsbPlace(device, usb)) {
            // The kernel lists placeholder UARTs too; type 0 means no UART.
            std::string type = ReadFirstLine(base + "/type");
            if (type.empty() || type == "0")
                continue;
            tty.Key = "tty:" + name;
            tty.Description = "Communications Port";
        } else if (FindUsbPlace(device, usb)) {
            std::string portNumber = ReadFirstLine(base + "/device/port_number");
            std::string place = usb.Interface;
            // Cutting the root off makes the key start at "/devices", wherever the tree is
            // mounted.
            if (!realRoot.empty() && place.compare(0, realRoot.size(), realRoot) == 0)
                place.erase(0, realRoot.size());
            // An adapter without a port_number file gets "#0".
            tty.Key = "usb:" + place + "#" + (portNumber.empty() ? "0" : portNumber);
            std::string vendor = Lower(ReadFirstLine(usb.Device + "/idVendor"));
            if (vendor == "067b")
                tty.Description = "Prolific USB-to-Serial Comm Port";
            else if (order == 1)
                tty.Description = "USB Serial Device";
            else
                tty.Description = "USB Serial Port";
        } else {
            tty.Key = "tty:" + name;
            tty.Description = order == 1 ? "USB Serial Device" : "USB Serial Port";
        }
        found.push_back(Found{order, number, std::move(tty)});
    }
    closedir(folder);
    // readdir gives no useful order. Numbers are compared as numbers, so ttyUSB2 comes before
    // ttyUSB10.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.Order, a.Number) < std::tie(b.Order, b.Number);
    });
    for (Found& item : found)
        ttys.push_back(std::move(item.Tty));
    return true;
}

} // namespace platform
