// The vise rules: the commands that applying a preset or an NC data item
// sends, and the ring vise remembered between rotary jobs.

#include "job/ViseRules.h"

#include "job/DirectCommand.h"
#include "job/JobSettings.h"
#include "job/ModelRules.h"

namespace job {

const char* ViseCommandFor(std::int32_t vise) {
    switch (vise) {
    case kViseFlat:
    case kViseCutting:
        return kViseFlatAnyCommand;
    case kViseRotary:
        return kViseRotaryCommand;
    case kViseInside:
        return kViseInsideCommand;
    default:
        return "";
    }
}

bool FlatViseOnSelect(std::int32_t model) { return IsModel(model) && LayoutOf(model).Flat; }

std::optional<std::int32_t> RingModeOf(std::int32_t vise) {
    if (vise == kViseRotary)
        return kRingModeRotary;
    if (vise == kViseInside)
        return kRingModeInside;
    return std::nullopt;
}

const char* RingViseCommandFor(std::int32_t ringMode) {
    return ringMode == kRingModeRotary   ? kViseRotaryCommand
           : ringMode == kRingModeInside ? kViseInsideCommand
                                         : "";
}

} // namespace job
