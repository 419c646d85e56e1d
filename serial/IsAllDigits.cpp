/*
 * Scans text character by character, refusing empty text first because the loop would accept it.
 */
#include "serial/IsAllDigits.h"

namespace serial {

bool IsAllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace serial
