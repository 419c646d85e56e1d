/*
 * Presses Transmit in a main window that has no port to send to, with one NC item under several
 * vise settings and then with an empty list. The tests record the message boxes and read the
 * profile afterwards, because the settings must be stored even though nothing can be sent.
 */
#include "PanelFixture.h"
#include "platform/ui/Notifications.h"
#include "settings/ProfileKeys.h"
#include "support/CaseName.h"

#include <QAbstractButton>

namespace {

namespace id = ui::id;

// Slope and RingMode are the expected profile texts, and each listed case fills just one: Vise 0
// or -1 expects Measure as Slope, while Vise 2 or 3 expects "0" or "1" as RingMode.
struct ViseCase {
    const char* Name;
    int Vise;
    int Measure;
    const char* Slope; // "" when not written
    const char* RingMode;
};
void PrintTo(const ViseCase& c, std::ostream* os) { *os << c.Name; }

class TransmitWithoutPort : public PanelTest, public testing::WithParamInterface<ViseCase> {};

TEST_P(TransmitWithoutPort, RemembersTheViseSettingThenSaysThereIsNoPortAndStays) {
    const ViseCase& c = GetParam();
    job::ParseJobFields("20x10 FT1 50 0 0");
    WriteSpool("G01 X10 Y5\r\n");
    ui::MainWindow& window = Open();
    window.show();
    window.ViseIndex = c.Vise;
    window.MeasureIndex = c.Measure;
    window.WriteControls();
    // Installed after the window is open, so the count of one covers the press alone.
    BoxRecorder boxes;
    window.PressButton(id::kTransmit);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, kNoPortText);
    EXPECT_EQ(boxes.Requests()[0].Icon, platform::BoxIcon::None);
    EXPECT_EQ(settings::ReadText({"Velmora", "Slope", ""}), c.Slope);
    EXPECT_EQ(settings::ReadText({"Velmora", "RingMode", ""}), c.RingMode);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.NcDataList.Count(), 1);
    EXPECT_TRUE(window.IsTimerRunning(ui::MainWindow::kPortWatchTimer));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Vises, TransmitWithoutPort,
    testing::Values(ViseCase{"FlatHeight", 0, 1, "1", ""}, ViseCase{"FlatNone", 0, 0, "0", ""},
                    ViseCase{"NoVise", -1, 2, "2", ""}, ViseCase{"Rotary", 2, 1, "", "0"},
                    ViseCase{"Inside", 3, 0, "", "1"}),
    CaseName());
// clang-format on

TEST_F(PanelTest, TransmitWithoutNcDataStillChecksThePortFirst) {
    ui::MainWindow& window = Open();
    ASSERT_EQ(window.NcDataList.Count(), 0);
    BoxRecorder boxes;
    window.SendCommand(id::kTransmit, platform::ui::BN_CLICKED);
    EXPECT_EQ(CountBoxes(boxes, kNoPortText), 1);
    // The test picks no measure itself, yet Slope must be in the profile despite the empty list.
    EXPECT_EQ(settings::ReadText({"Velmora", "Slope", ""}), "1");
}

} // namespace
