#pragma once

#include "platform/serial/SerialDevice.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Ports declared by hand rather than found in the device tree: a pty, the
// virtual engraver, a device the tree does not show. Each declaration is one
// file "<name>.port" in the folder "ports" of the Windows directory, with
// lines "Name=COM40", "Device=/dev/pts/3", "Description=..." and optionally
// "Process=<pid>". A declaration counts only while its device exists as a
// character device and, when it names a process, while that process lives,
// so a pty whose owner has gone (even one whose number was reused) is absent.

// Writes the declaration (replacing one of the same name) and returns its
// file's path, or "" when it cannot be written. owner 0: no process.
std::string DeclarePort(const SerialDevice& port, pid_t owner);

// Removes a declaration written by DeclarePort.
bool WithdrawPort(const std::string& declarationPath);

// The present declared ports, in the order of their file names.
std::vector<SerialDevice> ReadDeclaredPorts();

} // namespace platform
