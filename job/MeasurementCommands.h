#pragma once

#include "job/SetupBox.h"

#include <cstdint>
#include <vector>

namespace job {

// A point that the machine probes, in path units.
struct ProbePoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const ProbePoint&) const = default;
};

// One surface-measurement command of a flat job's prologue: Head, the values
// separated by commas, Tail ("!MH" {1, 2, 3, 4} ",0,1,1,1;\r\n"), and the
// points the machine probes for it, taken from those values: the four corners
// of the rectangle of "!MH" (x, y, width, height), the four points of "!MF"
// (the midpoints of the extents' edges).
struct MeasurementCommand {
    const char* Head = "";
    std::vector<std::int32_t> Values;
    const char* Tail = "";
    std::vector<ProbePoint> Points;
};

// The measurement commands for measureIndex over box, in prologue order:
// Height (1) "!MH", Slope (2) "!MH" then "!MF", anything else none. Jobs on
// the rotary or the inside vise are not measured this way (their set-up
// commands are others).
std::vector<MeasurementCommand> MeasurementCommands(std::int32_t measureIndex, const SetupBox& box);

} // namespace job
