// The machine-model rules: the one place that says what each model has and
// allows.

#include "job/ModelRules.h"

#include "serial/BaudRates.h"

namespace job {

namespace {

// The coolant test for LayoutOf and AllowedFor; an index that is no model gives false here, so
// both callers handle that case first.
bool HasCoolant(std::int32_t model) { return model == kModelZk9 || model == kModelZk7; }

} // namespace

bool IsModel(std::int32_t model) { return model >= 0 && model < kModelCount; }

std::int32_t BaudRateOf(std::int32_t model) {
    return model == kModelZk7 ? serial::kLowBaudRate : serial::kHighBaudRate;
}

ModelLayout LayoutOf(std::int32_t model) {
    ModelLayout layout;
    // No model keeps the defaults, every flag true, so nothing is hidden.
    if (!IsModel(model))
        return layout;
    layout.Flat = model != kModelBlLoop;
    layout.RotaryAndInside = model != kModelBl30 && model != kModelBl10;
    layout.Coolant = HasCoolant(model);
    // This compares list positions: models 0 to 3, ZK-9 to BL-30, can cut, so reordering the
    // indices would change who cuts.
    layout.Cutting = model <= kModelBl30;
    return layout;
}

std::int32_t ViseForModel(std::int32_t model, std::int32_t vise) {
    const ModelLayout layout = LayoutOf(model);
    // Vise -1 or 2 on the BL-30 comes back as 0.
    if (!layout.RotaryAndInside)
        return kViseFlat;
    if (!layout.Flat && vise == kViseFlat)
        return kViseRotary;
    return vise;
}

bool HasVise(std::int32_t model, std::int32_t vise) {
    // The test for none must stand on its own, because a model with only the flat vise turns -1
    // into 0 and would seem to lack it.
    return vise == kNone || ViseForModel(model, vise) == vise;
}

std::string NoViseText(std::int32_t model, std::int32_t vise) {
    static constexpr const char* kViseWords[] = {"flat", "cutting", "rotary", "inside"};
    // The range check guards the array index; -1 is worded as "chosen".
    const char* name = vise >= kViseFlat && vise <= kViseInside ? kViseWords[vise] : "chosen";
    const char* machine = IsModel(model) ? kModelNames[model] : "machine";
    return std::string("The ") + machine + " has no " + name +
           " vise.\r\n\r\nChoose the machine model that this job is for.";
}

AllowedOptions AllowedFor(std::int32_t model, std::int32_t vise, std::int32_t method) {
    AllowedOptions allowed;
    if (!IsModel(model))
        return allowed;
    const bool inside = vise == kViseInside;
    allowed.Cutting = LayoutOf(model).Cutting && !inside;
    // Method -1 counts as cutting too, but only where cutting is allowed.
    const bool cutting = allowed.Cutting && method != kMethodEngraving;
    allowed.Coolant = HasCoolant(model) && !inside && cutting;
    allowed.Height = !(model == kModelZk7 && inside);
    // Slope implies Height, which lets ApplyModelRules fall back from one to the other.
    allowed.Slope = allowed.Height && vise != kViseRotary && !inside;
    return allowed;
}

AllowedOptions ApplyModelRules(JobSettings& settings) {
    // One call is enough: where cutting is barred, AllowedFor already denies coolant whatever the
    // method was.
    const AllowedOptions allowed =
        AllowedFor(settings.ModelIndex, settings.ViseIndex, settings.MethodIndex);
    if (!allowed.Cutting)
        settings.MethodIndex = kMethodEngraving;
    if (!allowed.Coolant)
        settings.CoolantOn = 0;
    // Without Height even an unset measurement (-1) becomes 0; with only Slope barred, as on the
    // rotary vise, 2 becomes 1.
    if (!allowed.Height)
        settings.MeasureIndex = kMeasureNone;
    else if (!allowed.Slope && settings.MeasureIndex == kMeasureSlope)
        settings.MeasureIndex = kMeasureHeight;
    return allowed;
}

} // namespace job
