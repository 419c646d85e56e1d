/*
 * Builds the one-line hints shown when a Linux serial port cannot be opened or used. Each function
 * only composes text and changes nothing; DeviceAccessHint alone looks at the system, reading the
 * node's group and mode to choose its advice.
 */
#include "platform/serial/DeviceAccessHint.h"

#include <grp.h>
#include <sys/stat.h>

namespace platform {

std::string DeviceAccessHint(const std::string& devicePath) {
    struct stat info {};
    // Group root is passed over, as joining it is no advice to give: root:dialout with mode 0660
    // names dialout here, while mode 0600, group root or a failed stat falls through to the
    // general advice.
    if (stat(devicePath.c_str(), &info) == 0 && info.st_gid != 0 && (info.st_mode & S_IRWXG)) {
        const group* owner = getgrgid(info.st_gid);
        // A group id without an entry in the group database gives null, so the number stands in
        // for the name.
        std::string name = owner && owner->gr_name ? owner->gr_name : std::to_string(info.st_gid);
        return "On Linux, " + devicePath + " may be used by members of the group \"" + name +
               "\": add your user to it (sudo usermod -aG " + name +
               " $USER), then log out and in again.";
    }
    return "On Linux, only the administrator may use " + devicePath +
           ": ask for it to be given to the group \"dialout\" and add your user to that group "
           "(sudo usermod -aG dialout $USER), then log out and in again.";
}

std::string DeviceMissingHint() {
    return "On Linux, check that the adapter is plugged in (ls /dev/serial/by-id) and that no "
           "braille display service (brltty) has taken it over.";
}

std::string DeviceInUseHint(const std::string& devicePath, const std::string& checked) {
    // checked lands in mid-sentence, so it must be a phrase without its own full stop.
    if (!checked.empty())
        return "On Linux, " + devicePath + " is in use: " + checked +
               ". Close the program that has it and try again.";
    return "On Linux, another program (a terminal program, a modem manager, another Velmora) "
           "has " +
           devicePath + " open: close it and try again.";
}

std::string DeviceNotSerialHint(const std::string& devicePath) {
    return "On Linux, " + devicePath +
           " is no serial port (it is not a terminal device): check the port's declaration in "
           "the folder \"ports\" of the settings folder.";
}

} // namespace platform
