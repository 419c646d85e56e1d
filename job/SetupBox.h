#pragma once

#include "nc/NcExtents.h"

#include <cstdint>
#include <optional>

namespace job {

// Millimetres per path unit, as the prologue counts the extents.
inline constexpr double kMillimetresPerUnit = 0.02;

// The numbers of the tool path's extents that the set-up commands of a job's
// prologue carry, in path units (1/50 mm): the corners, the width and height,
// and the middle of each axis (halved toward zero).
struct SetupBox {
    std::int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    std::int32_t W = 0, H = 0;
    std::int32_t MidX = 0, MidY = 0;
};

// Nothing when the width or the height does not fit a 32-bit field. The
// extents must not be empty (at least two points recorded).
std::optional<SetupBox> SetupBoxOf(const nc::NcExtents& e);

} // namespace job
