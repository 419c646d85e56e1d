#pragma once

#include "settings/Preset.h"

#include <cstdint>
#include <string>

namespace settings {

class PresetStore;

// One built-in preset: its section name and its six keys' values.
struct BuiltInPreset {
    const char* Name;
    Preset Values;
};

inline constexpr int kBuiltInPresetCount = 7;
extern const BuiltInPreset kBuiltInPresets[kBuiltInPresetCount];

// Writes all seven built-in presets into "material.ini", in table order.
// Existing sections keep their place and their other keys; these six keys get
// the built-in values back. Returns false when any write failed.
[[nodiscard]] bool WriteBuiltInPresets();

// The built-in preset of that name, or null.
const BuiltInPreset* FindBuiltInPreset(const std::string& name);

// Whether a separator follows the built-in preset of that name in the preset
// list: it is the last of its group, the built-ins of one family, vise and
// method (the next one in the table differs in one of them, or there is
// none). False for every other name.
bool IsBuiltInGroupEnd(const std::string& name);

// A key of a preset as an integer: the file's value while the file holds
// the preset, else the built-in preset's when it is one (the built-ins are
// listed from memory when they could not be written: a full disk on the
// first start), else 0.
std::int32_t PresetInt(const PresetStore& store, const std::string& preset, const PresetKey& key);

} // namespace settings
