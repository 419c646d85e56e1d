#include "settings/BuiltInPresets.h"

#include "platform/IniDocument.h"
#include "platform/PrivateProfile.h"
#include "settings/PresetStore.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace settings {

// Flat family (Type 0) first, then the rotary family (Type 1). The order is
// the order of a new file, which is the order the preset list shows.
// clang-format off
const BuiltInPreset kBuiltInPresets[kBuiltInPresetCount] = {
    // Name                                      Type Speed Measure Vise Spindle Coolant
    {"1. Name Plate Cutting - Silver (Default)", {0,   4,    2,      0,   1,      1}},
    {"2. Name Plate Cutting - Gold",             {0,   2,    2,      0,   1,      1}},
    {"3. Metal Engraving",                       {0,   20,   1,      0,   0,      0}},
    {"1. Ring Cutting - Silver (Default)",       {1,   5,    0,      2,   1,      1}},
    {"2. Ring Cutting - Gold",                   {1,   3,    0,      2,   1,      1}},
    {"3. Ring Engraving",                        {1,   12,   0,      2,   0,      0}},
    {"4. Inside Ring Engraving",                 {1,   12,   0,      3,   0,      0}},
};
// clang-format on

bool WriteBuiltInPresets() {
    // All seven in one replacement of the file: a crash or a full disk never
    // leaves a built-in preset with only some of its keys.
    std::vector<platform::ProfileEntry> entries;
    for (const BuiltInPreset& preset : kBuiltInPresets)
        for (const PresetKey& key : kPresetKeys)
            entries.push_back({preset.Name, key.Name, std::to_string(preset.Values.*key.Field)});
    return platform::WritePrivateProfileEntries(entries, kPresetFileName);
}

const BuiltInPreset* FindBuiltInPreset(const std::string& name) {
    for (const BuiltInPreset& preset : kBuiltInPresets)
        if (name == preset.Name)
            return &preset;
    return nullptr;
}

bool IsBuiltInGroupEnd(const std::string& name) {
    const BuiltInPreset* preset = FindBuiltInPreset(name);
    if (!preset)
        return false;
    const BuiltInPreset* next = preset + 1;
    if (next == std::end(kBuiltInPresets))
        return true;
    return next->Values.Type != preset->Values.Type || next->Values.Vise != preset->Values.Vise ||
           next->Values.Spindle != preset->Values.Spindle;
}

std::int32_t PresetInt(const PresetStore& store, const std::string& preset, const PresetKey& key) {
    const BuiltInPreset* builtIn = FindBuiltInPreset(preset);
    if (!builtIn)
        return store.GetInt(preset, key.Name);
    // Section names match without regard to ASCII case, as the reads do.
    auto sameName = [&](const std::string& name) { return platform::EqualsNoCase(name, preset); };
    std::vector<std::string> names;
    store.ListSections(names);
    if (std::any_of(names.begin(), names.end(), sameName))
        return store.GetInt(preset, key.Name);
    return builtIn->Values.*key.Field;
}

} // namespace settings
