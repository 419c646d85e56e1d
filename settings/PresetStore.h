#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace settings {

// Name of the preset file in the settings folder.
inline constexpr char kPresetFileName[] = "material.ini";

// Reader and writer of one preset file. Stateless but for the file name:
// every read and write goes to the file at once, so several stores may exist
// side by side. Make one, SetFile, do a few reads or writes, let it go.
class PresetStore {
public:
    void SetFile(const std::string& fileName) { FileName = fileName; }

    // Appends every section name, in file order, to names; returns the list's
    // total number of items.
    int ListSections(std::vector<std::string>& names) const;

    // The key's value ("" when the file, section or key is missing), read as
    // at most 259 characters.
    std::string GetString(const std::string& section, const std::string& key) const;
    // GetString converted as a leading decimal integer; 0 without digits.
    std::int32_t GetInt(const std::string& section, const std::string& key) const;

    // Writes the value, creating file, section and key as needed. Returns
    // false when the write was refused (a name the file cannot hold) or failed;
    // platform::LastProfileError() then says why.
    [[nodiscard]] bool SetString(const std::string& section, const std::string& key,
                                 const std::string& value);
    [[nodiscard]] bool SetInt(const std::string& section, const std::string& key,
                              std::int32_t value);

    // Writes several integer keys of one section in one replacement of the
    // file, so a crash or a full disk never leaves half of them written.
    // Returns false when nothing was written.
    [[nodiscard]] bool SetInts(const std::string& section,
                               const std::vector<std::pair<std::string, std::int32_t>>& keys);

    // Removes the section with all its keys; nothing happens when it is absent.
    [[nodiscard]] bool DeleteSection(const std::string& section);

    std::string FileName;

    // Sizes of the buffers the reads use, so the limits they imply are one
    // place: names beyond 32,767 bytes in all are not listed, and a value is
    // read as at most 259 characters.
    static constexpr std::size_t kSectionListBufferSize = 32768;
    static constexpr std::size_t kValueBufferSize = 260;
};

} // namespace settings
