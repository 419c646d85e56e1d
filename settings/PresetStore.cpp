/*
 * Reads and writes one preset file through the platform's profile calls, passing FileName to each,
 * so SetFile has to come before any other call. Integers travel as decimal text: GetInt and SetInt
 * convert around GetString and SetString, while SetInts gathers its keys into a single write.
 */
#include "settings/PresetStore.h"

#include "platform/LeadingNumber.h"
#include "platform/PrivateProfile.h"

#include <cstring>
#include <memory>

namespace settings {

int PresetStore::ListSections(std::vector<std::string>& names) const {
    // make_unique zeroes the buffer and the call is told of one byte less, so the last byte stays
    // zero and the walk below finds its end even when the list is cut off.
    auto buffer = std::make_unique<char[]>(kSectionListBufferSize);
    platform::GetPrivateProfileSectionNames(buffer.get(), kSectionListBufferSize - 1, FileName);
    // The list is zero-separated names ended by an empty name.
    for (const char* name = buffer.get(); *name != '\0'; name += std::strlen(name) + 1)
        names.emplace_back(name);
    // Names that were already in the vector count too.
    return static_cast<int>(names.size());
}

std::string PresetStore::GetString(const std::string& section, const std::string& key) const {
    char buffer[kValueBufferSize];
    std::size_t length = platform::GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer,
                                                           sizeof buffer, FileName);
    return std::string(buffer, length);
}

std::int32_t PresetStore::GetInt(const std::string& section, const std::string& key) const {
    // A missing key reads as "" and so gives 0, the same as a stored 0; PresetInt looks for the
    // section first for this reason.
    return platform::LeadingInt(GetString(section, key));
}

bool PresetStore::SetString(const std::string& section, const std::string& key,
                            const std::string& value) {
    return platform::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(),
                                               FileName);
}

bool PresetStore::SetInt(const std::string& section, const std::string& key, std::int32_t value) {
    return SetString(section, key, std::to_string(value));
}

bool PresetStore::SetInts(const std::string& section,
                          const std::vector<std::pair<std::string, std::int32_t>>& keys) {
    std::vector<platform::ProfileEntry> entries;
    for (const auto& [key, value] : keys)
        entries.push_back({section, key, std::to_string(value)});
    return platform::WritePrivateProfileEntries(entries, FileName);
}

bool PresetStore::DeleteSection(const std::string& section) {
    // The null key stands for the whole section, where SetString names one key.
    return platform::WritePrivateProfileString(section.c_str(), nullptr, nullptr, FileName);
}

} // namespace settings
