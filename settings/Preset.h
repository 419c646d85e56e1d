#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace settings {

// One preset of "material.ini": a section named after the preset with six
// integer keys. The fields hold the job settings' indices as they are
// (job/JobSettings.h).
struct Preset {
    std::int32_t Type = 0;    // family: 0 flat NC data, 1 rotary NC data
    std::int32_t Speed = 0;   // feed rate, mm/s
    std::int32_t Measure = 0; // surface measurement index
    std::int32_t Vise = 0;    // vise index
    std::int32_t Spindle = 0; // method index: 0 engraving, any other value cutting
    std::int32_t Coolant = 0; // 0 or 1
};

// A key of a preset section and the field that holds its value.
struct PresetKey {
    const char* Name;
    std::int32_t Preset::*Field;
};

// The one key table of a preset, in the order a preset is written.
inline constexpr PresetKey kPresetType{"Type", &Preset::Type};
inline constexpr PresetKey kPresetSpeed{"Speed", &Preset::Speed};
inline constexpr PresetKey kPresetMeasure{"Measure", &Preset::Measure};
inline constexpr PresetKey kPresetVise{"Vise", &Preset::Vise};
inline constexpr PresetKey kPresetSpindle{"Spindle", &Preset::Spindle};
inline constexpr PresetKey kPresetCoolant{"Coolant", &Preset::Coolant};
inline constexpr PresetKey kPresetKeys[] = {kPresetType, kPresetSpeed,   kPresetMeasure,
                                            kPresetVise, kPresetSpindle, kPresetCoolant};

using PresetValues = std::vector<std::pair<std::string, std::int32_t>>;

// Every key of the preset with its value, in table order: what a new preset
// writes.
PresetValues AllKeyValues(const Preset& preset);
// The keys but Type, in table order: what saving a preset writes, so that it
// keeps its family.
PresetValues SettingKeyValues(const Preset& preset);

} // namespace settings
