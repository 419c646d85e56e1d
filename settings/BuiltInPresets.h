#pragma once

namespace settings {

// One built-in preset: its section name and the literal texts of its six
// keys, written in this order: Type, Speed, Measure, Vise, Spindle, Coolant.
struct BuiltInPreset {
    const char* Name;
    const char* Type;
    const char* Speed;
    const char* Measure;
    const char* Vise;
    const char* Spindle;
    const char* Coolant;
};

inline constexpr int kBuiltInPresetCount = 7;
extern const BuiltInPreset kBuiltInPresets[kBuiltInPresetCount];

// Writes all seven built-in presets into "material.ini", in table order.
// Existing sections keep their place and their other keys; these six keys get
// the built-in values back. Returns false when any write failed.
bool WriteBuiltInPresets();

} // namespace settings
