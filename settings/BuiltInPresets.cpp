#include "settings/BuiltInPresets.h"

#include "platform/LeadingNumber.h"
#include "platform/PrivateProfile.h"
#include "settings/PresetStore.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace settings {

// Flat family (Type 0) first, then the rotary family (Type 1). The order is
// the order of a new file, which is the order the preset list shows.
const BuiltInPreset kBuiltInPresets[kBuiltInPresetCount] = {
    {"1. Name Plate Cutting - Silver (Default)", "0", "4", "2", "0", "1", "1"},
    {"2. Name Plate Cutting - Gold", "0", "2", "2", "0", "1", "1"},
    {"3. Metal Engraving", "0", "20", "1", "0", "0", "0"},
    {"1. Ring Cutting - Silver (Default)", "1", "5", "0", "2", "1", "1"},
    {"2. Ring Cutting - Gold", "1", "3", "0", "2", "1", "1"},
    {"3. Ring Engraving", "1", "12", "0", "2", "0", "0"},
    {"4. Inside Ring Engraving", "1", "12", "0", "3", "0", "0"},
};

bool WriteBuiltInPresets() {
    // All seven in one replacement of the file: a crash or a full disk never
    // leaves a built-in preset with only some of its keys.
    std::vector<platform::ProfileEntry> entries;
    for (const BuiltInPreset& preset : kBuiltInPresets) {
        entries.push_back({preset.Name, "Type", preset.Type});
        entries.push_back({preset.Name, "Speed", preset.Speed});
        entries.push_back({preset.Name, "Measure", preset.Measure});
        entries.push_back({preset.Name, "Vise", preset.Vise});
        entries.push_back({preset.Name, "Spindle", preset.Spindle});
        entries.push_back({preset.Name, "Coolant", preset.Coolant});
    }
    return platform::WritePrivateProfileEntries(entries, kPresetFileName);
}

const BuiltInPreset* FindBuiltInPreset(const std::string& name) {
    for (const BuiltInPreset& preset : kBuiltInPresets)
        if (name == preset.Name)
            return &preset;
    return nullptr;
}

std::int32_t PresetInt(const PresetStore& store, const std::string& preset,
                       const std::string& key) {
    const BuiltInPreset* builtIn = FindBuiltInPreset(preset);
    if (!builtIn)
        return store.GetInt(preset, key);
    // Section names match without regard to ASCII case, as the reads do.
    auto sameName = [&](const std::string& name) {
        return name.size() == preset.size() &&
               std::equal(name.begin(), name.end(), preset.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    std::vector<std::string> names;
    store.ListSections(names);
    if (std::any_of(names.begin(), names.end(), sameName))
        return store.GetInt(preset, key);
    const char* value = key == "Type"      ? builtIn->Type
                        : key == "Speed"   ? builtIn->Speed
                        : key == "Measure" ? builtIn->Measure
                        : key == "Vise"    ? builtIn->Vise
                        : key == "Spindle" ? builtIn->Spindle
                        : key == "Coolant" ? builtIn->Coolant
                                           : "";
    return platform::LeadingInt(value);
}

} // namespace settings
