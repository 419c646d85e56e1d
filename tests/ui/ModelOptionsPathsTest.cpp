// The model rules have the last word on every path that reads a preset's
// coolant and method again: a setting the model lacks never stays set.

#include "PanelFixture.h"
#include "platform/ui/Notifications.h"
#include "settings/ProfileKeys.h"
#include "ui/dialogs/OptionDialog.h"

#include <QAbstractButton>
#include <QComboBox>

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

namespace id = ui::id;

constexpr char kFlatFields[] = "20x10 FT1 50 0 0";
constexpr char kFlatFile[] = "^20x10 FT1 50 0 0\r\nG01 X10 Y5\r\nG01 X20 Y10\r\n";

// What a path does once the window is open; the window opened on a flat
// spool file and the first preset, "1. Name Plate Cutting - Silver
// (Default)", which cuts with coolant.
struct PathCase {
    const char* Name;
    std::function<void(ui::MainWindow&, const std::string& spoolPath)> Act;
};

// A model and what its job settings must be after the path with a cutting
// preset: coolant only on the ZK-9 and ZK-7, cutting up to the BL-30.
struct ModelCase {
    int Model;
    int CoolantOn;
    int MethodIndex;
};
constexpr ModelCase kModelCases[] = {
    {0, 1, 1}, // ZK-9: coolant and cutting
    {2, 0, 1}, // BL-40: cutting without coolant
    {4, 0, 0}, // BL-25: engraving only
};

void ChoosePreset(ui::MainWindow& window, int row) {
    window.ControlAs<QListWidget>(id::kPresetList)->setCurrentRow(row);
    window.SendCommand(id::kPresetList, platform::ui::LBN_SELCHANGE);
}

const PathCase kPaths[] = {
    {"StartUp", [](ui::MainWindow&, const std::string&) {}},
    {"PresetChosen", [](ui::MainWindow& w, const std::string&) { ChoosePreset(w, 1); }},
    {"PresetChosenAgainAfterEngraving",
     [](ui::MainWindow& w, const std::string&) {
         ChoosePreset(w, 3); // "3. Metal Engraving"
         ChoosePreset(w, 0);
     }},
    {"NcDataOpened",
     [](ui::MainWindow& w, const std::string& spoolPath) {
         const std::string path = spoolPath + ".opened";
         std::ofstream(path, std::ios::binary) << kFlatFile;
         FileAnswer files(path);
         w.SendCommand(id::kOpen, platform::ui::BN_CLICKED);
     }},
    {"NcDataSelectedAgain",
     [](ui::MainWindow& w, const std::string&) {
         w.NcDataList.SetCurSel(0);
         w.SendCommand(id::kNcDataList, platform::ui::LBN_SELCHANGE);
     }},
    {"ViseFlatClicked",
     [](ui::MainWindow& w, const std::string&) {
         w.ControlAs<QAbstractButton>(id::kViseFlatRadio)->click();
     }},
    {"ViseCuttingPictureClicked",
     [](ui::MainWindow& w, const std::string&) {
         w.SendCommand(id::kCuttingPicture, platform::ui::STN_CLICKED);
     }},
    {"MethodCuttingChosen",
     [](ui::MainWindow& w, const std::string&) {
         w.SendCommand(id::kMethodCuttingRadio, platform::ui::BN_CLICKED);
     }},
    {"OptionDialogStoresAnotherModel",
     [](ui::MainWindow& w, const std::string&) {
         ModalAnswer answer([](platform::ui::Dialog& dialog) {
             dialog.ControlAs<QComboBox>(ui::OptionDialog::kMachineId)->setCurrentIndex(0);
             dialog.PressButton(1);
             return 1;
         });
         w.PressButton(id::kOption);
         w.NcDataList.SetCurSel(0);
         w.SendCommand(id::kNcDataList, platform::ui::LBN_SELCHANGE);
     }},
};

struct RulesPathCase {
    PathCase Path;
    ModelCase Model;
};
void PrintTo(const RulesPathCase& c, std::ostream* os) {
    *os << c.Path.Name << " on " << job::kModelNames[c.Model.Model];
}

std::vector<RulesPathCase> EveryPathAndModel() {
    std::vector<RulesPathCase> all;
    for (const PathCase& path : kPaths)
        for (const ModelCase& model : kModelCases)
            all.push_back({path, model});
    return all;
}

class ModelOptionsPaths : public PanelTest, public testing::WithParamInterface<RulesPathCase> {};

TEST_P(ModelOptionsPaths, LeaveNoSettingTheModelLacks) {
    const RulesPathCase& c = GetParam();
    EXPECT_TRUE(settings::WriteInt(settings::kMachineType, c.Model.Model));
    job::ParseJobFields(kFlatFields);
    WriteSpool("G01 X10 Y5\r\nG01 X20 Y10\r\n");
    BoxRecorder boxes; // no port: the vise commands say so
    ui::MainWindow& window = Open();
    window.KillTimer(ui::MainWindow::kPortWatchTimer);
    c.Path.Act(window, SpoolPath());
    window.ReadControls();
    EXPECT_EQ(window.ModelIndex, c.Model.Model);
    EXPECT_EQ(window.CoolantOn, c.Model.CoolantOn);
    EXPECT_EQ(window.MethodIndex, c.Model.MethodIndex);
    EXPECT_EQ(window.Control(id::kCoolantCheck)->isEnabled(), c.Model.CoolantOn == 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Paths, ModelOptionsPaths, testing::ValuesIn(EveryPathAndModel()),
                         [](const testing::TestParamInfo<RulesPathCase>& info) {
                             std::string model = job::kModelNames[info.param.Model.Model];
                             model.erase(std::remove(model.begin(), model.end(), '-'),
                                         model.end());
                             return std::string(info.param.Path.Name) + "_" + model;
                         });
// clang-format on

} // namespace
