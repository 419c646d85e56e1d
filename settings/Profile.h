#pragma once

#include <string>

namespace settings {

// The application's own profile: an INI file named after the executable
// ("velmora.INI" for velmora) in the settings folder. Nothing is cached:
// every read goes to the file and every write reaches it at once. These are the
// application object's profile functions; the keys and their defaults are in
// ProfileKeys.h.

// The profile's file name (no directory), from the executable's base name.
std::string ProfileFileName();

// The key's value, or defaultValue when the key is missing. An integer read
// returns the leading number of the text (0 when it does not begin with one).
int GetProfileInt(const char* section, const char* key, int defaultValue);
std::string GetProfileString(const char* section, const char* key, const char* defaultValue);

// Integers are written as "%d". Returns false when the write was refused or
// failed; every caller reports it or says why it does not.
[[nodiscard]] bool WriteProfileInt(const char* section, const char* key, int value);
[[nodiscard]] bool WriteProfileString(const char* section, const char* key,
                                      const std::string& value);

} // namespace settings
