#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// Builds the parts of a kernel device tree (sysfs) that port enumeration
// reads: class/tty/<name> with its "device" link, and the device folders
// behind it.
class FakeDeviceTree {
public:
    explicit FakeDeviceTree(std::string root) : root_(std::move(root)) {
        std::filesystem::create_directories(root_ + "/class/tty");
    }

    // An on-board UART at a PNP node; type 0 stands for a placeholder without
    // a UART behind it.
    void AddOnBoard(const std::string& name, const std::string& node, int type) {
        std::string device = "devices/pnp0/" + node;
        Make(device);
        std::string tty = device + "/tty/" + name;
        Make(tty);
        Write(tty + "/type", std::to_string(type) + "\n");
        Link(name, tty);
    }

    // A USB-to-serial adapter (ttyUSB) in the given socket ("1-2", "1-3.1"),
    // with the vendor id; the tty hangs under the usb-serial port device.
    void AddUsbSerial(const std::string& name, const std::string& socket, const std::string& vendor,
                      int portNumber = 0) {
        std::string usb = "devices/pci0000:00/0000:00:14.0/usb1/" + socket;
        Make(usb);
        Write(usb + "/idVendor", vendor + "\n");
        std::string port = usb + "/" + socket + ":1.0/" + name;
        Make(port);
        Write(port + "/port_number", std::to_string(portNumber) + "\n");
        Make(port + "/tty/" + name);
        Link(name, port + "/tty/" + name, port);
    }

    // A CDC-ACM device (ttyACM) in the given socket.
    void AddAcm(const std::string& name, const std::string& socket, const std::string& vendor) {
        std::string usb = "devices/pci0000:00/0000:00:14.0/usb1/" + socket;
        Make(usb);
        Write(usb + "/idVendor", vendor + "\n");
        std::string interface = usb + "/" + socket + ":1.0";
        Make(interface + "/tty/" + name);
        Link(name, interface + "/tty/" + name, interface);
    }

    // A tty without a device (a virtual console).
    void AddVirtual(const std::string& name) {
        Make("devices/virtual/tty/" + name);
        Link(name, "devices/virtual/tty/" + name, "");
    }

    // The device unplugged: its class entry and its folders go.
    void Remove(const std::string& name) { std::filesystem::remove(root_ + "/class/tty/" + name); }

    void RemoveAll(const std::string& relative) {
        std::filesystem::remove_all(root_ + "/" + relative);
    }

private:
    void Make(const std::string& relative) {
        std::filesystem::create_directories(root_ + "/" + relative);
    }
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(root_ + "/" + relative) << text;
    }
    // class/tty/<name> -> the tty's folder; <tty>/device -> its parent device.
    void Link(const std::string& name, const std::string& tty, const std::string& device = "-") {
        std::filesystem::create_directory_symlink("../../" + tty, root_ + "/class/tty/" + name);
        std::string parent = device == "-" ? tty.substr(0, tty.rfind("/tty/")) : device;
        if (!parent.empty()) {
            std::string up;
            for (char c : tty)
                if (c == '/')
                    up += "../";
            std::filesystem::create_directory_symlink(up + "../" + parent,
                                                      root_ + "/" + tty + "/device");
        }
    }

    std::string root_;
};
