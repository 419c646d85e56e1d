#pragma once

#include <string>

namespace platform {

// The number n of a port name "COMn" (any case, one to nine digits, nothing
// else), or 0 when the name is not of that form or n is 0.
unsigned ComNumberOf(const std::string& portName);

// Whether the name is "COM" (any case) followed by digits only, whatever
// their number: such a name is meant as a port name.
bool LooksLikeComName(const std::string& portName);

} // namespace platform
