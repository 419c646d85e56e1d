#pragma once

#include <string>

namespace platform {

// value as printf's "%g" prints it in the "C" locale (six significant digits,
// "." as the decimal point), whatever locale the process runs in. Texts for
// the machine and the profile never depend on the operator's locale.
std::string FormatG(double value);

} // namespace platform
