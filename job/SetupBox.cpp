/*
 * Derives a job's set-up numbers from the path's extents, or gives nothing when a side is too long
 * for 32 bits.
 */
#include "job/SetupBox.h"

#include <limits>

namespace job {

namespace {

std::optional<std::int32_t> FitInt(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

} // namespace

std::optional<SetupBox> SetupBoxOf(const nc::NcExtents& e) {
    // Widening before the subtraction keeps it exact: -2000000000 to 2000000000 gives 4000000000,
    // which FitInt turns down.
    auto w = FitInt(std::int64_t{e.MaxX} - e.MinX);
    auto h = FitInt(std::int64_t{e.MaxY} - e.MinY);
    if (!w || !h)
        return std::nullopt;
    SetupBox box;
    box.MinX = e.MinX;
    box.MinY = e.MinY;
    box.MaxX = e.MaxX;
    box.MaxY = e.MaxY;
    box.W = *w;
    box.H = *h;
    // The sums are taken in 64 bits so that no extents can overflow them.
    box.MidX = static_cast<std::int32_t>((std::int64_t{e.MinX} + e.MaxX) / 2);
    // A mean of two 32-bit values fits again; -3 and 0 give -1.
    box.MidY = static_cast<std::int32_t>((std::int64_t{e.MinY} + e.MaxY) / 2);
    return box;
}

} // namespace job
