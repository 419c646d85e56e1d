#include "job/ViseRules.h"

#include "job/JobSettings.h"
#include "job/ModelRules.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What each model has, by the vise indices kNone, Flat, Cutting, Rotary and
// Inside, and whether selecting flat NC data tells it "!VA;".
struct ModelRow {
    const char* Name;
    std::int32_t Model;
    bool FlatOnSelect;
    bool HasVise[5];
};

// clang-format off
const ModelRow kModels[] = {
    {"NoModel", job::kNone,        false, {true, true,  true,  true,  true}},
    {"Zk9",     job::kModelZk9,    true,  {true, true,  true,  true,  true}},
    {"Zk7",     job::kModelZk7,    true,  {true, true,  true,  true,  true}},
    {"Bl40",    job::kModelBl40,   true,  {true, true,  true,  true,  true}},
    {"Bl30",    job::kModelBl30,   true,  {true, true,  false, false, false}},
    {"Bl25",    job::kModelBl25,   true,  {true, true,  true,  true,  true}},
    {"Bl10",    job::kModelBl10,   true,  {true, true,  false, false, false}},
    {"BlLoop",  job::kModelBlLoop, false, {true, false, true,  true,  true}},
    {"Seven",   job::kModelCount,  false, {true, true,  true,  true,  true}},
};
// clang-format on

// What a vise sends when a preset applies it, and the "RingMode" a job sent
// on it stores (none: it stores "Slope").
struct ViseRow {
    const char* Name;
    std::int32_t Vise;
    const char* PresetCommand;
    std::optional<std::int32_t> RingMode;
};

const ViseRow kVises[] = {
    {"NoVise", job::kNone, "", std::nullopt},
    {"Flat", job::kViseFlat, "!VA;", std::nullopt},
    {"Cutting", job::kViseCutting, "!VA;", std::nullopt},
    {"Rotary", job::kViseRotary, "!VB0;", job::kRingModeRotary},
    {"Inside", job::kViseInside, "!VB1;", job::kRingModeInside},
};

struct ViseCase {
    std::string Name;
    ModelRow Model;
    ViseRow Vise;
    bool HasVise;
};

void PrintTo(const ViseCase& c, std::ostream* os) { *os << c.Name; }

std::vector<ViseCase> EveryModelAndVise() {
    std::vector<ViseCase> cases;
    for (const ModelRow& model : kModels)
        for (std::size_t v = 0; v < std::size(kVises); ++v)
            cases.push_back({std::string(model.Name) + "_" + kVises[v].Name, model, kVises[v],
                             model.HasVise[v]});
    return cases;
}

class ViseRules : public testing::TestWithParam<ViseCase> {};

TEST_P(ViseRules, CommandsAndRingModeFollowTheModelRules) {
    const ViseCase& c = GetParam();
    EXPECT_EQ(job::HasVise(c.Model.Model, c.Vise.Vise), c.HasVise);
    EXPECT_EQ(std::string(job::ViseCommandFor(c.Vise.Vise)), c.Vise.PresetCommand);
    EXPECT_EQ(job::RingModeOf(c.Vise.Vise), c.Vise.RingMode);
    EXPECT_EQ(job::FlatViseOnSelect(c.Model.Model), c.Model.FlatOnSelect);
    // The flat vise is told only to a model that has it.
    if (job::FlatViseOnSelect(c.Model.Model)) {
        EXPECT_TRUE(job::HasVise(c.Model.Model, job::kViseFlat));
    }
    // A stored ring mode selects the ring vise it was stored for.
    if (c.Vise.RingMode) {
        EXPECT_EQ(std::string(job::RingViseCommandFor(*c.Vise.RingMode)), c.Vise.PresetCommand);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModelAndVise, ViseRules, testing::ValuesIn(EveryModelAndVise()),
                         CaseName());

TEST(RingViseCommand, AStoredValueThatIsNoRingModeSendsTheEmptyCommand) {
    EXPECT_EQ(std::string(job::RingViseCommandFor(-1)), "");
    EXPECT_EQ(std::string(job::RingViseCommandFor(2)), "");
}

} // namespace
