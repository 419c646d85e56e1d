#include "platform/serial/DeclaredPorts.h"

#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kMaxField = 255;

std::string DeclarationFolder() {
    std::string folder = WindowsDirectory();
    return folder.empty() ? std::string() : JoinPath(folder, "ports");
}

// Line breaks, TABs and other control characters would break the
// declaration's lines and the port list's columns.
std::string CleanField(const std::string& text) {
    std::string clean;
    for (char c : text) {
        if (clean.size() == kMaxField)
            break;
        clean += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    }
    return clean;
}

std::string FileNameFor(const std::string& portName) {
    std::string name;
    for (char c : portName)
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return (name.empty() ? std::string("_") : name) + ".port";
}

bool IsCharacterDevice(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool ProcessLives(const std::string& pidText) {
    if (pidText.empty())
        return true;
    if (pidText.find_first_not_of("0123456789") != std::string::npos || pidText.size() > 9)
        return false;
    pid_t pid = static_cast<pid_t>(std::stol(pidText));
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

} // namespace

std::string DeclarePort(const SerialDevice& port, pid_t owner) {
    std::string folder = DeclarationFolder();
    if (folder.empty() || !EnsureWindowsDirectory())
        return {};
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    std::string path = JoinPath(folder, FileNameFor(port.PortName));
    std::string text = "Name=" + CleanField(port.PortName) +
                       "\nDevice=" + CleanField(port.DevicePath) +
                       "\nDescription=" + CleanField(port.Description) + "\n";
    if (owner > 0)
        text += "Process=" + std::to_string(owner) + "\n";
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return {};
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return path;
    ::unlink(temporary.c_str());
    return {};
}

bool WithdrawPort(const std::string& declarationPath) {
    return !declarationPath.empty() && ::unlink(declarationPath.c_str()) == 0;
}

std::vector<SerialDevice> ReadDeclaredPorts() {
    std::vector<SerialDevice> ports;
    std::string folder = DeclarationFolder();
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir)
        return ports;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".port") == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::ifstream in(JoinPath(folder, name));
        SerialDevice port;
        std::string process;
        std::string line;
        while (std::getline(in, line)) {
            std::string::size_type equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            std::string key = line.substr(0, equals);
            std::string value = CleanField(line.substr(equals + 1));
            if (key == "Name")
                port.PortName = value;
            else if (key == "Device")
                port.DevicePath = value;
            else if (key == "Description")
                port.Description = value;
            else if (key == "Process")
                process = value;
        }
        if (!port.PortName.empty() && IsCharacterDevice(port.DevicePath) && ProcessLives(process))
            ports.push_back(std::move(port));
    }
    return ports;
}

} // namespace platform
