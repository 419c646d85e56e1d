#pragma once

#include "job/JobSettings.h"

#include <cstdint>
#include <string>

namespace job {

// The machine-model rules, for the main window and velmora-job alike: which
// vises, coolant and methods a model has, which settings may be combined on
// it, and the line rate of its transmissions.
//
// "No model" (an index outside 0..6, -1 included) decides nothing but the
// line rate: it has the rate of every model but the ZK-7, and it neither
// hides nor forbids an option nor corrects a setting.

bool IsModel(std::int32_t model);

// The line rate of every transmission for the model: serial::kLowBaudRate
// (19200) for the ZK-7, serial::kHighBaudRate (115200) for every other model
// and for no model.
std::int32_t BaudRateOf(std::int32_t model);

// The options a model has. For no model every one counts as present.
struct ModelLayout {
    bool Flat = true;            // vise "Flat"
    bool RotaryAndInside = true; // vises "Rotary" and "Inside"
    bool Coolant = true;         // the coolant group
    bool Cutting = true;         // the method "Cutting"
};
ModelLayout LayoutOf(std::int32_t model);

// The vise once the model's layout has been applied: a model with the flat
// vise only turns every other choice (none included) into "Flat"; the
// BL-LOOP, which has no flat vise, turns "Flat" into "Rotary".
std::int32_t ViseForModel(std::int32_t model, std::int32_t vise);

// Whether the model has the vise: no vise chosen (-1) and no model count as
// having it. A job for a vise the model lacks cannot be sent as shown.
bool HasVise(std::int32_t model, std::int32_t vise);
// "The BL-30 has no rotary vise..." for a vise the model lacks.
std::string NoViseText(std::int32_t model, std::int32_t vise);

// What the operator may choose on the model with the vise and method: the
// options not allowed are greyed and their settings corrected.
struct AllowedOptions {
    bool Coolant = true; // coolant only while cutting, on a model with coolant, off the inside vise
    bool Cutting = true; // the method "Cutting"
    bool Height = true;  // measurement "Height" ("N/A" is always allowed)
    bool Slope = true;   // measurement "Slope"
};
AllowedOptions AllowedFor(std::int32_t model, std::int32_t vise, std::int32_t method);

// Corrects the method, coolant and measurement of settings to what its model
// and vise allow (the method first, since coolant depends on it), and says
// what is allowed. The vise is not touched (ViseForModel does that); no model
// changes nothing.
AllowedOptions ApplyModelRules(JobSettings& settings);

} // namespace job
