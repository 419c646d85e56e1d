#pragma once

#include <cstdint>

namespace nc {

// Bounding box of the recorded points, in path units (1/50 mm). With fewer
// than two points it is empty: MinX = MinY = INT32_MAX, MaxX = MaxY = INT32_MIN.
struct NcExtents {
    std::int32_t MinX;
    std::int32_t MinY;
    std::int32_t MaxX;
    std::int32_t MaxY;
};

} // namespace nc
