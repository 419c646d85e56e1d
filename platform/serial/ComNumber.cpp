/*
 * Checks the shape of a port name first, then reads its digits as a decimal number.
 */
#include "platform/serial/ComNumber.h"

#include <algorithm>
#include <cctype>

namespace platform {

bool LooksLikeComName(const std::string& portName) {
    if (portName.size() < 4)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(portName[i])) != "COM"[i])
            return false;
    // all_of accepts an empty range, so the length check above is what rejects a bare "COM".
    return std::all_of(portName.begin() + 3, portName.end(),
                       [](unsigned char c) { return std::isdigit(c); });
}

unsigned ComNumberOf(const std::string& portName) {
    // "COM" and nine digits at most: every such number fits.
    if (portName.size() > 12 || !LooksLikeComName(portName))
        return 0;
    unsigned number = 0;
    // "com12" gives 1, then 12; leading zeros vanish, so "COM007" gives 7.
    for (std::size_t i = 3; i < portName.size(); ++i)
        number = number * 10 + static_cast<unsigned>(portName[i] - '0');
    return number;
}

} // namespace platform
