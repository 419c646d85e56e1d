#pragma once

#include <string>

namespace settings {

// The operator's sentence for a settings or preset write that failed, from
// the reason the profile layer gave (platform::LastProfileError()):
// "Velmora could not save <what> to <path>: <reason>. Your earlier settings
// are unchanged."
std::string SaveFailureText(const std::string& what);

} // namespace settings
