#include "platform/serial/DeclaredPorts.h"

#include "platform/Paths.h"
#include "platform/StaleTemporaries.h"
#include "platform/WriteAll.h"
#include "platform/serial/ComNumber.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kMaxField = 255;

std::string DeclarationFolder() {
    std::string folder = SettingsFolder();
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

// One file per port number, so that two programs declaring one port meet
// at one file name ("com05" and "COM5" both at COM5.port).
std::string FileNameFor(const std::string& portName) {
    if (unsigned number = ComNumberOf(portName))
        return "COM" + std::to_string(number) + ".port";
    std::string name;
    for (char c : portName)
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return (name.empty() ? std::string("_") : name) + ".port";
}

bool IsCharacterDevice(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Device number, inode and change time of the node at path ("" if none).
std::string NodeIdentity(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {};
    return std::to_string(info.st_rdev) + ":" + std::to_string(info.st_ino) + ":" +
           std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
}

bool ProcessLives(const std::string& pidText) {
    if (pidText.empty())
        return true;
    if (pidText.find_first_not_of("0123456789") != std::string::npos || pidText.size() > 9)
        return false;
    pid_t pid = static_cast<pid_t>(std::stol(pidText));
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

struct Declaration {
    SerialDevice Port;
    std::string Process;
};

// Reads one declaration file: a regular file only, never through a link
// (O_NOFOLLOW) and never waiting for a writer (O_NONBLOCK: a FIFO), at most
// kMaxDeclarationBytes. Empty reason: read (fields that are missing are "").
bool ReadDeclaration(const std::string& path, Declaration& declaration, std::string& reason) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = errno == ELOOP ? "a link, not a file" : std::string();
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = "not a regular file";
        return false;
    }
    // Checked on the file opened: another user's declaration would send our
    // jobs to a device of their choosing.
    if (!IsTrustedOwner(info.st_uid)) {
        ::close(fd);
        reason = "a file of another user";
        return false;
    }
    std::string text(kMaxDeclarationBytes, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string::size_type equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        std::string value = CleanField(line.substr(equals + 1));
        if (key == "Name")
            declaration.Port.PortName = value;
        else if (key == "Device")
            declaration.Port.DevicePath = value;
        else if (key == "Description")
            declaration.Port.Description = value;
        else if (key == "Process")
            declaration.Process = value;
    }
    reason.clear();
    return true;
}

bool IsPresent(const Declaration& declaration) {
    return !declaration.Port.PortName.empty() && IsCharacterDevice(declaration.Port.DevicePath) &&
           ProcessLives(declaration.Process);
}

bool SamePort(const std::string& a, const std::string& b) {
    unsigned number = ComNumberOf(a);
    return number != 0 ? ComNumberOf(b) == number : a == b;
}

// Why the declarations in folder must not be trusted, or "" when they may
// (a missing folder too): a link there that another user made, a folder of
// another user, or one that every user may write to without the sticky bit.
std::string FolderProblem(const std::string& folder) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && !IsTrustedOwner(info.st_uid))
        return folder + " is a link that another user made";
    return FolderWriteProblem(folder);
}

std::vector<std::string> DeclarationFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = folder.empty() || !FolderProblem(folder).empty() ? nullptr : opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".port") == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The first present declaration of the same port (name, or COM number).
bool FindPresent(const std::string& folder, const std::string& portName, Declaration& found,
                 std::string& foundFile) {
    for (const std::string& name : DeclarationFiles(folder)) {
        Declaration declaration;
        std::string reason;
        if (ReadDeclaration(JoinPath(folder, name), declaration, reason) &&
            IsPresent(declaration) && SamePort(declaration.Port.PortName, portName)) {
            found = declaration;
            foundFile = name;
            return true;
        }
    }
    return false;
}

} // namespace

std::string DeclarePort(const SerialDevice& port, pid_t owner, std::string* why) {
    std::string folder = DeclarationFolder();
    if (folder.empty() || !EnsureSettingsFolder())
        return {};
    auto refused = [&](const std::string& reason) {
        if (why)
            *why = "the port cannot be declared in " + folder + ": " + reason;
        return std::string();
    };
    if (std::string problem = FolderWriteProblem(SettingsFolder()); !problem.empty())
        return refused(problem);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return refused(std::strerror(errno));
    if (std::string problem = FolderProblem(folder); !problem.empty())
        return refused(problem);
    RemoveStaleTemporaries(folder, [](std::string_view base) { return base.ends_with(".port"); });
    auto taken = [&](const Declaration& other, const std::string& file) {
        if (why)
            *why = other.Port.PortName + " is already declared for " + other.Port.DevicePath +
                   " (" + JoinPath(folder, file) + ")";
        return std::string();
    };
    Declaration other;
    std::string otherFile;
    if (FindPresent(folder, port.PortName, other, otherFile))
        return taken(other, otherFile);

    const std::string fileName = FileNameFor(port.PortName);
    std::string path = JoinPath(folder, fileName);
    std::string text = "Name=" + CleanField(port.PortName) +
                       "\nDevice=" + CleanField(port.DevicePath) +
                       "\nDescription=" + CleanField(port.Description) + "\n";
    if (owner > 0)
        text += "Process=" + std::to_string(owner) + "\n";
    std::string temporary = path + std::string(kTemporaryInfix) + "XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return refused(std::strerror(errno));
    bool ok = WriteAll(fd, text);
    ok = ::close(fd) == 0 && ok;
    // link() never replaces: of two programs declaring one port at the same
    // moment, one gets the file and the other finds it present.
    if (ok && ::link(temporary.c_str(), path.c_str()) != 0) {
        ok = errno == EEXIST;
        Declaration existing;
        std::string reason;
        if (ok && ReadDeclaration(path, existing, reason) && IsPresent(existing)) {
            ::unlink(temporary.c_str());
            return taken(existing, fileName);
        }
        // What is there is stale (its device or owner has gone) or no file
        // we could read: replace it. (A file of another user in a folder
        // with the sticky bit cannot be replaced: the rename says so.)
        ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
        if (ok)
            return path;
        if (!reason.empty()) {
            ::unlink(temporary.c_str());
            return refused(path + " is " + reason);
        }
    }
    ::unlink(temporary.c_str());
    return ok ? path : std::string();
}

bool WithdrawPort(const std::string& declarationPath) {
    return !declarationPath.empty() && ::unlink(declarationPath.c_str()) == 0;
}

std::vector<SerialDevice> ReadDeclaredPorts(std::vector<std::string>* warnings) {
    std::vector<SerialDevice> ports;
    const std::string folder = DeclarationFolder();
    if (std::string problem = folder.empty() ? std::string() : FolderProblem(folder);
        !problem.empty()) {
        if (warnings)
            warnings->push_back("port declarations in " + folder + " left out: " + problem);
        return ports;
    }
    for (const std::string& name : DeclarationFiles(folder)) {
        Declaration declaration;
        std::string reason;
        const std::string path = JoinPath(folder, name);
        if (!ReadDeclaration(path, declaration, reason)) {
            if (warnings && !reason.empty())
                warnings->push_back("port declaration " + path + " left out: " + reason);
            continue;
        }
        if (IsPresent(declaration))
            ports.push_back(std::move(declaration.Port));
    }
    return ports;
}

std::string DeclaredNodeIdentity(const std::string& devicePath) {
    const std::string folder = DeclarationFolder();
    for (const std::string& name : DeclarationFiles(folder)) {
        Declaration declaration;
        std::string reason;
        if (ReadDeclaration(JoinPath(folder, name), declaration, reason) &&
            IsPresent(declaration) && declaration.Port.DevicePath == devicePath &&
            declaration.Process.empty())
            return NodeIdentity(devicePath);
    }
    return {};
}

} // namespace platform
