#pragma once

#include <cstdint>
#include <string>

namespace job {

// The settings of one job: the main window's fields of the same names and two
// profile values. Indices are positions with -1 for none.
struct JobSettings {
    std::int32_t ModelIndex = -1;   // kModel... below
    std::int32_t ViseIndex = -1;    // kVise... below
    std::int32_t MeasureIndex = -1; // kMeasure... below
    std::int32_t MethodIndex = -1;  // kMethod... below; any value but 0 cuts
    int CoolantOn = 0;              // 0 or 1
    std::string FeedRateText;       // normally "%dmm/s"; read as its leading integer
    double RingSize = 0.0;          // ring circumference, mm
    double RingDiameter = 0.0;      // ring diameter, mm
    std::string DwellOnText = "0";  // "DwellAfterCoolantOn", seconds
    std::string DwellOffText = "0"; // "DwellAfterCoolantOff", seconds
};

// The one definition of the indices: the position of a model in the main
// window's model list, of a vise, measurement or method in its radio group.
// Profile values and presets store them as they are (do not alter).
inline constexpr std::int32_t kNone = -1;
inline constexpr std::int32_t kModelZk9 = 0;
inline constexpr std::int32_t kModelZk7 = 1;
inline constexpr std::int32_t kModelBl40 = 2;
inline constexpr std::int32_t kModelBl30 = 3;
inline constexpr std::int32_t kModelBl25 = 4;
inline constexpr std::int32_t kModelBl10 = 5;
inline constexpr std::int32_t kModelBlLoop = 6;
inline constexpr std::int32_t kModelCount = 7;
inline constexpr std::int32_t kViseFlat = 0;
inline constexpr std::int32_t kViseCutting = 1;
inline constexpr std::int32_t kViseRotary = 2;
inline constexpr std::int32_t kViseInside = 3;
inline constexpr std::int32_t kMeasureNone = 0;
inline constexpr std::int32_t kMeasureHeight = 1;
inline constexpr std::int32_t kMeasureSlope = 2;
inline constexpr std::int32_t kMethodEngraving = 0;
inline constexpr std::int32_t kMethodCutting = 1;

// The names of the models, in index order, as the model list shows them.
inline constexpr const char* kModelNames[kModelCount] = {"ZK-9",  "ZK-7",  "BL-40",  "BL-30",
                                                         "BL-25", "BL-10", "BL-LOOP"};

// The names of the vises and of the surface measurements, in index order, as
// the window names them.
inline constexpr std::int32_t kViseCount = 4;
inline constexpr const char* kViseNames[kViseCount] = {"Flat", "Cutting", "Rotary", "Inside"};
inline constexpr std::int32_t kMeasureCount = 3;
inline constexpr const char* kMeasureNames[kMeasureCount] = {"N/A", "Height", "Slope"};

} // namespace job
