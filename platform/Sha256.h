#pragma once

#include <string>
#include <string_view>

namespace platform {

// The SHA-256 digest of bytes as 64 lower-case hex digits, as sha256sum
// prints it, so an operator can tell which file a logged job came from.
std::string Sha256Hex(std::string_view bytes);

} // namespace platform
