/*
 * Runs the option dialog and the command dialog as an operator would and checks what they show,
 * what they store and when they stay open. For the option dialog, the settings are written first
 * and the main window is opened on them, then a ModalAnswer is set up and the button pressed. The
 * dialog is modal, so the answer's callback runs inside PressButton and has to exist before it.
 * Values seen in the callback are kept in locals and compared after PressButton returns, together
 * with the settings then stored. Command dialogs are also created directly, because the main
 * window opens none without a port.
 */
#include "ui/dialogs/OptionDialog.h"
#include "PanelFixture.h"
#include "settings/ProfileKeys.h"
#include "support/CaseName.h"
#include "ui/dialogs/CommandDialog.h"

#include <QComboBox>
#include <QTest>

#include <optional>

namespace {

namespace id = ui::id;
using Option = ui::OptionDialog;

// A case follows the values through the dialog: stored before, shown on opening, typed over, and
// written after button 1.
struct OptionCase {
    const char* Name;
    std::optional<std::string> StoredOn; // nothing: not stored
    std::optional<std::string> StoredOff;
    // The mark for "not stored" is -2 because -1 is itself a model value: with nothing stored, the
    // dialog writes -1.
    int StoredModel; // -2: not stored
    const char* ShownOn;
    const char* ShownOff;
    // This is -1 when the stored model has no entry in the combo. Stored values 6 and 7 both show
    // -1 and are still written back as 6 and 7, so an empty selection must not overwrite the
    // setting.
    int ComboSelection;
    const char* TypedOn; // nullptr: leave as shown
    const char* TypedOff;
    // Written numbers have six significant digits, shown ones up to fifteen. A stored
    // 0.123456789012345678 is shown as 0.123456789012346 and written as 0.123457, even when
    // nothing was typed.
    const char* WrittenOn;
    const char* WrittenOff;
    int WrittenModel;
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.Name; }

class OptionDialogCases : public PanelTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(OptionDialogCases, ShowsTheStoredValuesAndWritesThemWithG) {
    const OptionCase& c = GetParam();
    // A value that is not stored is left out altogether, so the dialog has to supply its own
    // default, shown as "0".
    if (c.StoredOn) {
        EXPECT_TRUE(settings::WriteText(settings::kDwellAfterCoolantOn, *c.StoredOn));
    }
    if (c.StoredOff) {
        EXPECT_TRUE(settings::WriteText(settings::kDwellAfterCoolantOff, *c.StoredOff));
    }
    if (c.StoredModel != -2) {
        EXPECT_TRUE(settings::WriteInt(settings::kMachineType, c.StoredModel));
    }
    BoxRecorder boxes; // a stored model lists no port here
    ui::MainWindow& window = Open();
    const int modelShown = window.ModelIndex;
    std::string shownOn, shownOff, caption;
    // No case expects -5, so the comparison below fails if the callback did not run.
    int combo = -5;
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        caption = dialog.Caption();
        shownOn = dialog.ItemText(Option::kDwellOnId);
        shownOff = dialog.ItemText(Option::kDwellOffId);
        combo = dialog.ControlAs<QComboBox>(Option::kMachineId)->currentIndex();
        // The model combo is hidden, yet it is filled and selected, and the model is written along
        // with the dwell times.
        EXPECT_FALSE(dialog.Control(Option::kMachineId)->isVisible());
        if (c.TypedOn)
            dialog.SetItemText(Option::kDwellOnId, c.TypedOn);
        if (c.TypedOff)
            dialog.SetItemText(Option::kDwellOffId, c.TypedOff);
        // Button 1 checks and writes the texts. The dialog must count as ended while the callback
        // still runs, as the 1 returned below only answers the modal call.
        dialog.PressButton(1);
        EXPECT_TRUE(dialog.HasEnded());
        return 1;
    });
    window.PressButton(id::kOption);
    EXPECT_EQ(caption, "Option");
    EXPECT_EQ(shownOn, c.ShownOn);
    EXPECT_EQ(shownOff, c.ShownOff);
    EXPECT_EQ(combo, c.ComboSelection);
    EXPECT_EQ(settings::ReadText(settings::kDwellAfterCoolantOn), c.WrittenOn);
    EXPECT_EQ(settings::ReadText(settings::kDwellAfterCoolantOff), c.WrittenOff);
    EXPECT_EQ(settings::ReadInt(settings::kMachineType), c.WrittenModel);
    EXPECT_EQ(window.ModelIndex, modelShown) << "the main window's model is not changed";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionDialogCases,
    testing::Values(
        OptionCase{"NothingStored", {}, {}, -2, "0", "0", -1, nullptr, nullptr, "0", "0", -1},
        OptionCase{"Typed", {}, {}, -2, "0", "0", -1, "1.5", "0.25", "1.5", "0.25", -1},
        OptionCase{
            "SixSignificantDigits", {}, {}, 2, "0", "0", 2, "1.234567", " 2 ", "1.23457", "2", 2},
        OptionCase{"StoredShownUpTo15Digits", "0.123456789012345678", "-3", 4, "0.123456789012346",
                   "-3", 4, nullptr, nullptr, "0.123457", "-3", 4},
        OptionCase{
            "ModelTheComboCannotShowStays", {}, {}, 6, "0", "0", -1, nullptr, nullptr, "0", "0", 6},
        OptionCase{
            "ValueThatIsNoModelStays", {}, {}, 7, "0", "0", -1, nullptr, nullptr, "0", "0", 7}),
    CaseName());
// clang-format on

TEST_F(PanelTest, OptionKeepsTheDialogOpenOnTextThatIsNoNumber) {
    ui::MainWindow& window = Open();
    std::vector<bool> ended;
    std::vector<std::size_t> boxCounts;
    BoxRecorder boxes;
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        // Both texts are wrong from the start, so the test can tell whether one press reports one
        // field or both.
        dialog.SetItemText(Option::kDwellOnId, "abc");
        dialog.SetItemText(Option::kDwellOffId, "xyz");
        dialog.PressButton(1);
        ended.push_back(dialog.HasEnded());
        // Taken after the first press: one box, although the second text is wrong too. The second
        // press adds the other box, which makes two in all.
        boxCounts.push_back(boxes.Requests().size());
        // The focus goes to the rejected field. Once that one holds "3", the next press gets as
        // far as the other field and moves the focus there.
        EXPECT_EQ(dialog.focusWidget(), dialog.Control(Option::kDwellOnId));
        dialog.SetItemText(Option::kDwellOnId, "3");
        dialog.PressButton(1);
        ended.push_back(dialog.HasEnded());
        EXPECT_EQ(dialog.focusWidget(), dialog.Control(Option::kDwellOffId));
        dialog.SetItemText(Option::kDwellOffId, "4");
        dialog.PressButton(1);
        ended.push_back(dialog.HasEnded());
        return 1;
    });
    window.PressButton(id::kOption);
    EXPECT_EQ(ended, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(boxCounts, std::vector<std::size_t>{1u}) << "one request for a number at a time";
    EXPECT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(settings::ReadText(settings::kDwellAfterCoolantOn), "3");
    EXPECT_EQ(settings::ReadText(settings::kDwellAfterCoolantOff), "4");
}

TEST_F(PanelTest, OptionCancelledWritesNothing) {
    ui::MainWindow& window = Open();
    // Read after Open, so that anything written while opening is in both texts. Comparing the
    // whole file catches a change to any key, not just to the dwell time typed below.
    const std::string before = home_.Read("velmora.INI");
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        dialog.SetItemText(Option::kDwellOnId, "9");
        dialog.PressButton(2);
        return 2;
    });
    window.PressButton(id::kOption);
    EXPECT_EQ(home_.Read("velmora.INI"), before);
}

TEST_F(PanelTest, CommandDialogNeedsAPortAndNamesItInItsCaption) {
    ui::MainWindow& window = Open();
    {
        // The inner block ends the recorder and the answer before the dialogs below are created
        // directly.
        BoxRecorder boxes;
        bool opened = false;
        ModalAnswer answer([&](platform::ui::Dialog&) {
            opened = true;
            return 2;
        });
        window.PressButton(id::kTransmitCommand);
        EXPECT_FALSE(opened);
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].Text, kNoPortText);
        EXPECT_EQ(boxes.Requests()[0].Icon, platform::BoxIcon::None);
    }
    ui::CommandDialog command;
    // The label is set before Create, and the caption is checked straight after it. Without a
    // label a general caption is used.
    command.PortLabel = "[USB] ZK-9 (COM3)";
    command.Create();
    EXPECT_EQ(command.Caption(), "Transmit command to [USB] ZK-9 (COM3)");
    ui::CommandDialog unnamed;
    unnamed.Create();
    EXPECT_EQ(unnamed.Caption(), "Command Transmission");
}

TEST_F(PanelTest, EnterInTheCommandTextStartsANewLineAndSendsNothing) {
    ui::CommandDialog command;
    command.Create();
    command.show();
    QWidget* edit = command.Control(ui::CommandDialog::kCommandId);
    edit->setFocus();
    QTest::keyClicks(edit, "!VA;");
    // Return could also act as the press of a default button. Here it has to reach the edit as
    // text.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "!MT;");
    // A send would raise a box here (no port), which fails the test.
    EXPECT_FALSE(command.HasEnded());
    // Brings the edit's text into CommandText before it is read. The line break typed with Return
    // arrives as "\r\n".
    command.UpdateData(true);
    EXPECT_EQ(command.CommandText, "!VA;\r\n!MT;");
}

} // namespace
