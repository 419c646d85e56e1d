#pragma once

#include <functional>
#include <string>

namespace platform::ui {

// Opens a web address with the desktop's browser. Only web addresses are
// opened (http, https, or a bare host name such as www.example.org, which
// becomes http://...): a text that names a local file or another scheme is
// refused, so a caption can never start a program. Returns true when the
// address was handed to the desktop.
bool OpenAddress(const std::string& address);

// True when OpenAddress would hand the address to the desktop.
bool IsWebAddress(const std::string& address);

// Replaces the opener (tests record the address instead); returns the old one.
using OpenAddressHandler = std::function<bool(const std::string&)>;
OpenAddressHandler SetOpenAddressHandler(OpenAddressHandler handler);

} // namespace platform::ui
