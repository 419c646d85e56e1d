#pragma once

#include <string>

namespace platform {

// One line that tells a Linux user how to get access to a device that they
// may not open: join the group that owns it (usually "dialout"), or, when
// only root may use it, ask for a rule that opens it to such a group.
std::string DeviceAccessHint(const std::string& devicePath);

// One line for a port that is not there: where to look on Linux.
std::string DeviceMissingHint();

// One line for a port that another program holds open; checked, when not
// empty, says what was found ("the lock file ... of process 1234").
std::string DeviceInUseHint(const std::string& devicePath, const std::string& checked = {});

// One line for a port whose device is no serial device (no terminal).
std::string DeviceNotSerialHint(const std::string& devicePath);

} // namespace platform
