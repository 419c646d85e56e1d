#pragma once

#include <cstdint>
#include <optional>

namespace job {

// The vise rules beside the model rules (job/ModelRules.h): which vise
// command the window sends when a preset or NC data item is applied, and the
// ring vise that the profile value "RingMode" carries from one rotary job to
// the next.

// The values of "RingMode" (do not alter: profiles store them).
inline constexpr std::int32_t kRingModeRotary = 0; // the "Rotary" vise, outside the ring
inline constexpr std::int32_t kRingModeInside = 1; // the "Inside" vise

// The vise command of a preset whose vise is vise: both flat vises are told
// as "!VA;" (the preset does not say which flat vise is mounted), the ring
// vises by their own commands, and any other value as the empty command.
const char* ViseCommandFor(std::int32_t vise);

// Whether selecting flat NC data tells the machine of model to use its flat
// vise ("!VA;"): every model that has a flat vise (ModelLayout::Flat), and
// neither no model nor the BL-LOOP, which has none.
bool FlatViseOnSelect(std::int32_t model);

// The "RingMode" that a job sent on vise stores: the ring vises have one,
// every other vise (the flat family, none) stores "Slope" instead.
std::optional<std::int32_t> RingModeOf(std::int32_t vise);

// The vise command that selecting rotary NC data sends for a stored
// "RingMode": "!VB0;" or "!VB1;", and the empty command for any other value.
const char* RingViseCommandFor(std::int32_t ringMode);

} // namespace job
