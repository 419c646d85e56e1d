/*
 * Turns a Preset into key and value pairs by walking kPresetKeys, so the table alone decides which
 * keys are written and in what order.
 */
#include "settings/Preset.h"

namespace settings {

namespace {

PresetValues KeyValues(const Preset& preset, bool withType) {
    PresetValues values;
    for (const PresetKey& key : kPresetKeys)
        if (withType || key.Field != kPresetType.Field)
            values.emplace_back(key.Name, preset.*key.Field);
    return values;
}

} // namespace

PresetValues AllKeyValues(const Preset& preset) { return KeyValues(preset, true); }

PresetValues SettingKeyValues(const Preset& preset) { return KeyValues(preset, false); }

} // namespace settings
