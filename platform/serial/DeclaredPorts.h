#pragma once

#include "platform/serial/SerialDevice.h"

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Ports declared by hand rather than found in the device tree: a pty, the
// virtual engraver, a device the tree does not show. Each declaration is one
// file "<name>.port" in the folder "ports" of the settings folder, with
// lines "Name=COM40", "Device=/dev/pts/3", "Description=..." and optionally
// "Process=<pid>". A declaration counts only while its device exists as a
// character device and, when it names a process, while that process lives,
// so a pty whose owner has gone (even one whose number was reused) is absent.

//
// The files are read with care, as anyone who may write the folder may put
// anything there: only regular files of this user or root, never through a
// link, at most kMaxDeclarationBytes of each, LF or CR LF line ends. The
// folder is neither read nor written when it (or the settings folder, for
// a write) belongs to another user, is another user's link, or every user
// may write to it without the sticky bit. Temporary files a crash left
// ("<name>.port.velmora-XXXXXX", older "<name>.port.XXXXXX") are removed by
// the next declaration once a minute old.

// Longest declaration read, in bytes; the rest of a longer file is ignored.
inline constexpr std::size_t kMaxDeclarationBytes = 4096;

// Writes the declaration and returns its file's path, or "" when it cannot be
// written or a present declaration already has the port's name (or its COM
// number): the port then stays another's, and why (when given) says whose. A
// declaration whose device or owner has gone is replaced. owner 0: no process.
std::string DeclarePort(const SerialDevice& port, pid_t owner, std::string* why = nullptr);

// Removes a declaration written by DeclarePort.
bool WithdrawPort(const std::string& declarationPath);

// The present declared ports, in the order of their file names. A file in
// the folder that is not a regular file adds one line to warnings (when given).
std::vector<SerialDevice> ReadDeclaredPorts(std::vector<std::string>* warnings = nullptr);

// For a present declared port at devicePath that names no owner process: the
// identity of its device node now (device number, inode, change time), so
// that a node another program's pty got at the same path later is told
// apart. "" for every other device: the tree's keep their number by socket,
// and a declared owner's end withdraws its port.
std::string DeclaredNodeIdentity(const std::string& devicePath);

} // namespace platform
