/*
 * Builds the text of one port row from its number and description; the caller keeps adapterCounter
 * between calls, so matching adapters are numbered in the order they are passed in.
 */
#include "serial/DisplayName.h"

#include <cctype>

namespace serial {

std::string MakeDisplayName(unsigned number, const std::string& description, int& adapterCounter) {
    const std::string portName = "COM" + std::to_string(number);
    std::string upper = description;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("PROLIFIC USB-TO-SERIAL") != std::string::npos) {
        ++adapterCounter;
        return "[USB] ZK-7 Series - #" + std::to_string(adapterCounter) + "\t(" + portName + ")";
    }
    return "[" + description + "] " + portName;
}

} // namespace serial
