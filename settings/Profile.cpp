/*
 * Reads and writes the application's INI file, working out its name anew for each call. Both
 * readers go through ReadValue, whose result tells a missing key from an empty value.
 */
#include "settings/Profile.h"

#include "platform/LeadingNumber.h"
#include "platform/MessageBox.h"
#include "platform/PrivateProfile.h"

namespace settings {

namespace {

// Values are read as at most 259 characters, as through a 260-byte buffer.
constexpr std::size_t kValueMaxLength = 259;

bool ReadValue(const char* section, const char* key, std::string& value) {
    return platform::GetPrivateProfileValue(section, key, value, kValueMaxLength,
                                            ProfileFileName());
}

} // namespace

std::string ProfileFileName() { return platform::ApplicationName() + ".INI"; }

int GetProfileInt(const char* section, const char* key, int defaultValue) {
    std::string value;
    if (!ReadValue(section, key, value))
        return defaultValue;
    // The default covers only a missing key: with a default of 1, a value of "abc" or an empty one
    // still gives 0.
    return platform::LeadingInt(value);
}

std::string GetProfileString(const char* section, const char* key, const char* defaultValue) {
    std::string value;
    // A std::string must not be built from a null pointer, so a null default becomes "".
    if (!ReadValue(section, key, value))
        return defaultValue ? defaultValue : "";
    return value;
}

bool WriteProfileInt(const char* section, const char* key, int value) {
    return WriteProfileString(section, key, std::to_string(value));
}

bool WriteProfileString(const char* section, const char* key, const std::string& value) {
    return platform::WritePrivateProfileString(section, key, value.c_str(), ProfileFileName());
}

} // namespace settings
