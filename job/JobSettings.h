#pragma once

#include <cstdint>
#include <string>

namespace job {

// The settings of one job: the main window's fields of the same names and two
// profile values. Indices are positions with -1 for none.
struct JobSettings {
    std::int32_t ModelIndex = -1;   // 0 ZK-9, 1 ZK-7, 2 BL-40, 3 BL-30, 4 BL-25, 5 BL-10, 6 BL-LOOP
    std::int32_t ViseIndex = -1;    // 0 Flat, 1 Cutting, 2 Rotary, 3 Inside
    std::int32_t MeasureIndex = -1; // 0 N/A, 1 Height, 2 Slope
    std::int32_t MethodIndex = -1;  // 0 Engraving, 1 Cutting
    int CoolantOn = 0;              // 0 or 1
    std::string FeedRateText;       // normally "%dmm/s"; read as its leading integer
    double RingSize = 0.0;          // ring circumference, mm
    double RingDiameter = 0.0;      // ring diameter, mm
    std::string DwellOnText = "0";  // "DwellAfterCoolantOn", seconds
    std::string DwellOffText = "0"; // "DwellAfterCoolantOff", seconds
};

// Model and vise indices that the job rules name.
inline constexpr std::int32_t kModelZk9 = 0;
inline constexpr std::int32_t kModelZk7 = 1;
inline constexpr std::int32_t kModelBl40 = 2;
inline constexpr std::int32_t kViseRotary = 2;
inline constexpr std::int32_t kViseInside = 3;
inline constexpr std::int32_t kMeasureHeight = 1;
inline constexpr std::int32_t kMeasureSlope = 2;

} // namespace job
