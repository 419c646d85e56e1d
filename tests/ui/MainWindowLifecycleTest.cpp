// What the main window saves when it is destroyed, on every way out.

#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"

#include "settings/ProfileKeys.h"
#include "support/CaseName.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"

#include <QListWidget>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row is the preset state just before the window goes and what must be saved from it. Row 0
// and row -1 are never saved, and neither is a row whose PresetType is -1, because then no
// material key belongs to it.
struct SaveCase {
    const char* Name;
    int PresetType;
    int SelectedRow; // -1: no selection
    bool Written;
    bool EndedByQuit; // the quit after a whole job rather than Close
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.Name; }

class MainWindowSaveTest : public testing::TestWithParam<SaveCase> {};

TEST_P(MainWindowSaveTest, ShowAllPortsAlwaysAndTheLastMaterialUnlessTheFirstItem) {
    SerialTestFolders folders;
    Engraver engraver(folders); // a port, so the window opens without a box
    ASSERT_TRUE(engraver.Ready());
    EXPECT_TRUE(settings::WriteInt(settings::kMachineType, 0));
    EXPECT_TRUE(settings::WriteInt(settings::kShowAllPorts, 1));
    serial::GetPortTable().Rebuild();
    const SaveCase& c = GetParam();
    {
        // The block ends the window's life before the checks below, since the values are written
        // by its destruction and not by DoModal() returning.
        ui::MainWindow window;
        // Has to exist before DoModal(), as its callback is what acts on the open window and ends
        // it.
        ModalAnswer run([&](platform::ui::Dialog& dialog) {
            auto& main = static_cast<ui::MainWindow&>(dialog);
            auto* presets = main.ControlAs<QListWidget>(ui::id::kPresetList);
            presets->clear();
            presets->addItems({"1. First", "2. Second", "3. Third"});
            presets->setCurrentRow(c.SelectedRow);
            main.PresetType = c.PresetType;
            main.CheckButton(ui::id::kShowAllPortsCheck, 0); // read on the way out
            if (c.EndedByQuit)
                main.EndDialog(0);
            else
                main.PressButton(ui::id::kClose);
            return main.Result();
        });
        window.DoModal();
    }
    EXPECT_EQ(settings::ReadInt(settings::kShowAllPorts), 0);
    // Both keys are read, so a name saved under the wrong type fails too. With PresetType 1 and
    // row 2, key 1 must hold "3. Third" and key 0 must stay empty; with PresetType -1 neither type
    // matches and both must be empty.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        std::string saved = settings::ReadText(settings::LastMaterialKey(type));
        const bool expectWritten = c.Written && type == c.PresetType;
        EXPECT_EQ(saved, expectWritten ? std::string(c.SelectedRow == 1 ? "2. Second" : "3. Third")
                                       : std::string());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Destroy, MainWindowSaveTest,
    testing::Values(SaveCase{"LaterItemFlat", 0, 1, true, false},
                    SaveCase{"LaterItemRotaryAfterTheQuit", 1, 2, true, true},
                    SaveCase{"FirstItemIsNeverSaved", 0, 0, false, false},
                    SaveCase{"NoSelection", 0, -1, false, false},
                    SaveCase{"NoPresetType", -1, 2, false, false}),
    CaseName());
// clang-format on

} // namespace
