#include "settings/BuiltInPresets.h"

#include "settings/PresetStore.h"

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
    PresetStore store;
    store.SetFile(kPresetFileName);
    bool ok = true;
    for (const BuiltInPreset& preset : kBuiltInPresets) {
        ok = store.SetString(preset.Name, "Type", preset.Type) && ok;
        ok = store.SetString(preset.Name, "Speed", preset.Speed) && ok;
        ok = store.SetString(preset.Name, "Measure", preset.Measure) && ok;
        ok = store.SetString(preset.Name, "Vise", preset.Vise) && ok;
        ok = store.SetString(preset.Name, "Spindle", preset.Spindle) && ok;
        ok = store.SetString(preset.Name, "Coolant", preset.Coolant) && ok;
    }
    return ok;
}

} // namespace settings
