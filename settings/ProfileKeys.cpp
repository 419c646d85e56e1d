/*
 * Ties the key records to the profile functions: a record supplies section, key and default, and
 * the helpers here add only the conversion. Single values are written at once; the Entry functions
 * merely build entries, which reach the file when WriteEntries is called.
 */
#include "settings/ProfileKeys.h"

#include "platform/FormatG.h"
#include "platform/LeadingNumber.h"
#include "settings/Profile.h"

#include <deque>
#include <mutex>

namespace settings {

TextKey LastMaterialKey(int presetType) {
    // The key names must outlive the returned record; there are only a few
    // families, so each name is made once and kept.
    static std::mutex lock;
    // A deque leaves its elements in place when it grows at the end, so the c_str pointers handed
    // out earlier stay valid; a vector could move the strings.
    static std::deque<std::string> names;
    std::lock_guard guard(lock);
    // Type 1 gives "LastMaterial1" and type -1 gives "LastMaterial-1".
    std::string name = "LastMaterial" + std::to_string(presetType);
    for (const std::string& known : names)
        if (known == name)
            return TextKey{kSectionVelmora, known.c_str(), ""};
    names.push_back(name);
    return TextKey{kSectionVelmora, names.back().c_str(), ""};
}

int ReadInt(const IntKey& key) { return GetProfileInt(key.Section, key.Key, key.Default); }

// The override replaces the record's default for this read only; a stored value still wins.
int ReadInt(const IntKey& key, int defaultOverride) {
    return GetProfileInt(key.Section, key.Key, defaultOverride);
}

bool WriteInt(const IntKey& key, int value) { return WriteProfileInt(key.Section, key.Key, value); }

std::string ReadText(const TextKey& key) {
    return GetProfileString(key.Section, key.Key, key.Default);
}

bool WriteText(const TextKey& key, const std::string& value) {
    return WriteProfileString(key.Section, key.Key, value);
}

double ReadDwell(const TextKey& key) { return platform::LeadingDouble(ReadText(key)); }

platform::ProfileEntry IntEntry(const IntKey& key, int value) {
    return {key.Section, key.Key, std::to_string(value)};
}

platform::ProfileEntry TextEntry(const TextKey& key, const std::string& value) {
    return {key.Section, key.Key, value};
}

// Six significant digits are kept: 1.2345678 is stored as "1.23457".
platform::ProfileEntry DwellEntry(const TextKey& key, double seconds) {
    return TextEntry(key, platform::FormatG(seconds));
}

bool WriteEntries(const std::vector<platform::ProfileEntry>& entries) {
    return platform::WritePrivateProfileEntries(entries, ProfileFileName());
}

} // namespace settings
