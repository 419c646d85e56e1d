// Direct machine commands from the main window to the virtual engraver, byte
// for byte, each through its own invisible progress window.

#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"

#include "job/DirectCommand.h"
#include "platform/ui/Notifications.h"
#include "settings/ProfileKeys.h"
#include "support/CaseName.h"
#include "ui/dialogs/CommandDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"

#include <QAbstractButton>
#include <QListWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include <ostream>

namespace {

namespace id = ui::id;
using namespace std::string_literals;

const std::string kNoPortText =
    "No communication port is found.\r\n\r\nCheck connection to engraver.";

// Holds one main window at a time, together with the serial folders it works on. A test starts its
// Engraver first, then calls Open, and reads what the machine received with Quit.
class DirectCommandTest : public testing::Test {
protected:
    // The order matters. Timers stop first so that they cannot start anything new, then the port
    // workers finish, then the application forgets the window before it is destroyed. The port
    // table is rebuilt last, when no row is in use.
    void TearDown() override {
        if (window_) {
            window_->KillTimer(ui::MainWindow::kModelPromptTimer);
            window_->KillTimer(ui::MainWindow::kPortWatchTimer);
        }
        EXPECT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
        platform::ui::Dialog::SetApplicationMainWindow(nullptr);
        window_.reset();
        serial::GetPortTable().Rebuild();
    }

    // The model is stored and the ports are listed before the window is made, because the window
    // starts from both. A model of -1 leaves its port list empty. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    ui::MainWindow& Open(int model) {
        EXPECT_TRUE(settings::WriteInt(settings::kMachineType, model));
        serial::GetPortTable().Rebuild();
        window_ = std::make_unique<ui::MainWindow>();
        // Progress windows made without a parent belong to the main window.
        platform::ui::Dialog::SetApplicationMainWindow(window_.get());
        window_->Create();
        window_->KillTimer(ui::MainWindow::kPortWatchTimer);
        return *window_;
    }

    // Looks among the main window's children, so it needs Open to have run, and it finds
    // parentless progress windows only because Open registered the main window as their owner.
    std::vector<ui::ProgressWindow*> ProgressWindows() const {
        auto list = window_->findChildren<ui::ProgressWindow*>();
        return {list.begin(), list.end()};
    }

    // Clicks and waits until the command's job and its window are gone.
    void ClickAndWait(int button) {
        window_->PressButton(button);
        for (ui::ProgressWindow* progress : ProgressWindows())
            EXPECT_FALSE(progress->isVisible()) << "a direct command's window is never shown";
        // Both conditions are needed: the worker may have left the port while its window still
        // exists, and a second click at that point would find the first command unfinished.
        ASSERT_TRUE(WaitUntil([&] { return !AnyRowBusy() && ProgressWindows().empty(); }));
    }

    // Declared before the window, so it is destroyed after it.
    SerialTestFolders folders_;
    std::unique_ptr<ui::MainWindow> window_;
};

struct ButtonCase {
    const char* Name;
    int Button;
    // The literals need the s suffix: built from a plain C string, the text would end at the first
    // zero byte and the expected second command would be lost.
    std::string TwoClicks; // what the machine receives from two clicks
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.Name; }

class MachineButtonTest : public DirectCommandTest,
                          public testing::WithParamInterface<ButtonCase> {};

TEST_P(MachineButtonTest, TwoClicksSendTheirCommandsEachWithOneZeroByte) {
    Engraver engraver(folders_);
    ASSERT_TRUE(engraver.Ready());
    ui::MainWindow& window = Open(0);
    ASSERT_EQ(window.PortList.CurSel(), 0);
    ClickAndWait(GetParam().Button);
    ClickAndWait(GetParam().Button);
    // The first two buttons toggle, so their second click sends the off command; the tool change
    // has no state and sends the same text twice.
    EXPECT_EQ(engraver.Quit(), GetParam().TwoClicks);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Buttons, MachineButtonTest,
    testing::Values(ButtonCase{"ExternalDevice", id::kExternalDevice, "!ED1;\0!ED0;\0"s},
                    ButtonCase{"Spindle", id::kSpindle, "!SR1;\0!SR0;\0"s},
                    ButtonCase{"ToolChange", id::kToolChange, "!MT;\0!MT;\0"s}),
    CaseName());
// clang-format on

TEST_F(DirectCommandTest, WithoutAPortNothingIsSentAndTheButtonStaysToggled) {
    Engraver engraver(folders_);
    ASSERT_TRUE(engraver.Ready());
    ui::MainWindow& window = Open(-1); // no model: an empty port list
    window.KillTimer(ui::MainWindow::kModelPromptTimer);
    BoxRecorder boxes;
    window.PressButton(id::kSpindle);
    window.PressButton(id::kToolChange);
    ASSERT_EQ(boxes.Requests().size(), 2u);
    for (const auto& request : boxes.Requests()) {
        EXPECT_EQ(request.Text, kNoPortText);
        EXPECT_EQ(request.Icon, platform::BoxIcon::None);
        EXPECT_EQ(request.Buttons, platform::BoxButtons::Ok);
    }
    EXPECT_TRUE(ProgressWindows().empty());
    EXPECT_EQ(window.IsButtonChecked(id::kSpindle), 1) << "pressed in although nothing was sent";
    // With a port, the next click releases the button and sends the off command.
    window.SetItemText(id::kModelList, "ZK-9");
    // Called by the test itself after the text is set, to fill the port list for the new model.
    window.OnModelChanged();
    ASSERT_EQ(window.PortList.Count(), 1);
    ClickAndWait(id::kSpindle);
    // Only the off command arrives. The on command refused earlier was not kept for later,
    // although its click did change the button.
    EXPECT_EQ(engraver.Quit(), "!SR0;\0"s);
}

TEST_F(DirectCommandTest, EmptyCommandSendsOneZeroByte) {
    Engraver engraver(folders_);
    ASSERT_TRUE(engraver.Ready());
    ui::MainWindow& window = Open(0);
    window.SendDirectCommand("");
    ASSERT_TRUE(WaitUntil([&] { return !AnyRowBusy() && ProgressWindows().empty(); }));
    // The s suffix makes this a string of length one; without it the expected value would be empty
    // and the zero byte would go unchecked.
    EXPECT_EQ(engraver.Quit(), "\0"s);
}

// The vise commands that the job settings and the preset list tell the
// machine, byte for byte: each with its zero byte, and nothing else.
struct ViseCase {
    const char* Name;
    int Model;
    // Runs once the window is open and makes the choice under test, by itself waiting for the port
    // to go idle where it takes several steps.
    std::function<void(ui::MainWindow&)> Choose;
    std::string Received;
};
void PrintTo(const ViseCase& c, std::ostream* os) { *os << c.Name; }

class ViseCommandTest : public DirectCommandTest, public testing::WithParamInterface<ViseCase> {};

TEST_P(ViseCommandTest, TheMachineIsToldTheChosenVise) {
    Engraver engraver(folders_);
    ASSERT_TRUE(engraver.Ready());
    ui::MainWindow& window = Open(GetParam().Model);
    GetParam().Choose(window);
    ASSERT_TRUE(WaitUntil([&] { return !AnyRowBusy() && ProgressWindows().empty(); }));
    EXPECT_EQ(engraver.Quit(), GetParam().Received);
}

void Click(ui::MainWindow& window, int radio) {
    window.ControlAs<QAbstractButton>(radio)->click();
    ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
}
void Picture(ui::MainWindow& window, int picture) {
    // A picture has no click of its own to call here, so its notification is sent to the window
    // directly.
    window.SendCommand(picture, platform::ui::STN_CLICKED);
    ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
}
void ChoosePresets(ui::MainWindow& window, std::vector<int> rows) {
    // Selecting a row in code is followed by the selection message that the window acts on.
    // Waiting after each row keeps the commands in the order of the rows.
    for (int row : rows) {
        window.ControlAs<QListWidget>(id::kPresetList)->setCurrentRow(row);
        window.SendCommand(id::kPresetList, platform::ui::LBN_SELCHANGE);
        ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
    }
}

// Opens a flat job (its fields in the header line) from the test's home
// folder, as "Open..." does: the item is selected and shown.
void OpenFlatJob(ui::MainWindow& window) {
    // VELMORA_HOME must be set, since a std::string cannot be made from a null pointer.
    const std::string path = std::string(std::getenv("VELMORA_HOME")) + "/plate.nc";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before it is opened as a job. Binary mode keeps the CR LF pairs as they stand.
    std::ofstream(path, std::ios::binary) << "^20x10 FT1 50 0 0\r\nG01 X1\r\n";
    ASSERT_TRUE(window.OpenNcFile(path));
    ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Vises, ViseCommandTest,
    testing::Values(
        ViseCase{"Flat", 0, [](ui::MainWindow& w) { Click(w, id::kViseFlatRadio); }, "!VA0;\0"s},
        ViseCase{"Rotary", 0, [](ui::MainWindow& w) { Click(w, id::kViseRotaryRadio); }, "!VB0;\0"s},
        ViseCase{"InsidePictureOnZk9", 0,
                 [](ui::MainWindow& w) { Picture(w, id::kInsidePicture); }, "!VB1;\0"s},
        // Told whatever the model, though BL-30 turns the choice back to "Flat".
        ViseCase{"CuttingPictureOnBl30", 3,
                 [](ui::MainWindow& w) { Picture(w, id::kCuttingPicture); }, "!VA1;\0"s},
        // Presets after start-up tell a changed vise only; both flat vises
        // as one command. Rows: ring engraving, inside ring, ring cutting
        // (gold, then silver: no change), the first flat preset.
        ViseCase{"PresetsOneAfterAnother", 0,
                 [](ui::MainWindow& w) { ChoosePresets(w, {1, 8, 10, 6, 5, 0}); },
                 "!VB0;\0!VB1;\0!VB0;\0!VA;\0"s},
        // Flat NC data tells every model with a flat vise to use it, the
        // BL-30 (flat vise only) too, but not the BL-LOOP, which has none;
        // then the first flat preset, applied with it, tells its vise to
        // any model.
        ViseCase{"FlatJobOnBl30", 3, OpenFlatJob, "!VA;\0!VA;\0"s},
        ViseCase{"FlatJobOnZk9", 0, OpenFlatJob, "!VA;\0!VA;\0"s},
        ViseCase{"FlatJobOnBlLoop", 6, OpenFlatJob, "!VA;\0"s}),
    [](const testing::TestParamInfo<ViseCase>& info) { return std::string(info.param.Name); });
// clang-format on

TEST_F(DirectCommandTest, TheCommandDialogOpensInItsEditAndAnEmptyTextSendsNothing) {
    Engraver engraver(folders_);
    ASSERT_TRUE(engraver.Ready());
    ui::MainWindow& window = Open(0);
    bool focusInEdit = false;
    // A value no count can have, so a hook that did not run is not mistaken for one that saw no
    // windows.
    int windowsForTheEmptyText = -1;
    // The hook works through the dialog while it is open: the empty text first, counted at once,
    // then a real command, then Cancel. The dialog stays open after OK, which is what lets one run
    // cover both texts.
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        focusInEdit = dialog.focusWidget() == dialog.Control(ui::CommandDialog::kCommandId);
        dialog.PressButton(1);
        windowsForTheEmptyText = static_cast<int>(ProgressWindows().size());
        dialog.SetItemText(ui::CommandDialog::kCommandId, "!MT;");
        dialog.PressButton(1);
        EXPECT_TRUE(WaitUntil([&] { return !AnyRowBusy() && ProgressWindows().empty(); }));
        dialog.PressButton(2);
        return 2;
    });
    // Returns only when the modal dialog has ended, so the values set by the hook can be checked
    // right after it.
    window.PressButton(id::kTransmitCommand);
    EXPECT_TRUE(focusInEdit);
    EXPECT_EQ(windowsForTheEmptyText, 0) << "an empty text starts no job";
    EXPECT_EQ(engraver.Quit(), "!MT;\0"s) << "no lone zero byte";
}

TEST_F(DirectCommandTest, CommandToABusyPortStartsNoSecondWorkerAndFollowsTheJob) {
    Engraver engraver(folders_, {"--hold-after", "64"});
    ASSERT_TRUE(engraver.Ready());
    ui::MainWindow& window = Open(0);
    const std::string job = JobText(6000);
    auto* running = new ui::ProgressWindow;
    // The port and the data are set before CreateModeless, which starts the job. The window is not
    // deleted here: it goes away by itself when the job is done, as the later wait for an empty
    // list relies on.
    running->PortIndex = window.SelectedPortIndex();
    running->JobBuffer = BlockOf(job);
    running->CreateModeless();
    ASSERT_TRUE(engraver.WaitForPortHold());
    const serial::PortTable::Rows& rows = serial::GetPortTable().CurrentRows();
    // Kept to compare identity only: the same pointer later means that the port still belongs to
    // the first job.
    const auto* runningJob = rows[window.SelectedPortIndex()].RunningJob.load();
    ASSERT_NE(runningJob, nullptr);
    window.PressButton(id::kToolChange);
    ASSERT_EQ(ProgressWindows().size(), 2u);
    // Fires the waiting timer by hand, so the command tries for the port while it is certainly
    // still held, without depending on real time.
    for (ui::ProgressWindow* progress : ProgressWindows())
        progress->FireTimer(ui::ProgressWindow::kBusyWaitTimer);
    EXPECT_EQ(rows[window.SelectedPortIndex()].RunningJob.load(), runningJob)
        << "the running job's worker alone";
    engraver.Release();
    ASSERT_TRUE(WaitUntil([&] { return !AnyRowBusy() && ProgressWindows().empty(); }));
    EXPECT_EQ(engraver.Quit(), job + "!MT;\0"s) << "the command after the job, not inside it";
}

TEST_F(DirectCommandTest, ClosingTheMainWindowStopsRunningJobsWithoutWaiting) {
    Engraver engraver(folders_, {"--hold-after", "64"});
    ASSERT_TRUE(engraver.Ready());
    ui::MainWindow& window = Open(0);
    const std::string job = JobText(30000);
    auto* running = new ui::ProgressWindow;
    running->PortIndex = window.SelectedPortIndex();
    running->JobBuffer = BlockOf(job);
    running->CreateModeless();
    ASSERT_TRUE(engraver.WaitForPortHold());
    BoxRecorder boxes;
    // Runs only if a box appears. In a passing run the engraver is therefore still holding when
    // the window closes, and the worker has to stop without its help; a wrongly asked question
    // shows up as a recorded box.
    boxes.OnBox([&](const platform::MessageBoxRequest&) { engraver.Release(); });
    window.PressButton(id::kClose);
    EXPECT_TRUE(window.HasEnded()) << "ends at once, no question";
    EXPECT_EQ(window.Result(), 2);
    EXPECT_TRUE(boxes.Requests().empty());
    ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
    // Fewer bytes than the job has means it was cut off and not sent to its end.
    EXPECT_LT(engraver.Quit().size(), job.size()) << "the job was stopped";
}

TEST_F(DirectCommandTest, CommandWaitingForItsPortIsDroppedWhenTheMainWindowCloses) {
    Engraver engraver(folders_, {"--hold-after", "64"});
    ASSERT_TRUE(engraver.Ready());
    ui::MainWindow& window = Open(0);
    auto* running = new ui::ProgressWindow;
    running->PortIndex = window.SelectedPortIndex();
    running->JobBuffer = BlockOf(JobText(30000));
    running->CreateModeless();
    ASSERT_TRUE(engraver.WaitForPortHold());
    window.PressButton(id::kToolChange); // waits for the port
    // Confirms that the command is really waiting beside the running job before the window closes;
    // otherwise its absence from the received bytes would prove nothing.
    ASSERT_EQ(ProgressWindows().size(), 2u);
    BoxRecorder boxes;
    boxes.OnBox([&](const platform::MessageBoxRequest&) { engraver.Release(); });
    window.PressButton(id::kClose);
    ASSERT_TRUE(window.HasEnded());
    // Closing ends the dialog but the window object stays until TearDown, so its progress windows
    // can still be looked up here.
    ASSERT_TRUE(WaitUntil([&] { return !AnyRowBusy() && ProgressWindows().empty(); }));
    std::string received = engraver.Quit();
    EXPECT_EQ(received.find("!MT;"), std::string::npos) << "nothing starts after the close";
}

TEST(DirectCommandBlockTest, BlockHoldsTheTextAndOneZeroByte) {
    for (const std::string& command : {"!MT;"s, ""s, "!VB1;"s}) {
        platform::GlobalBlock block = job::MakeDirectCommandBlock(command);
        ASSERT_EQ(block.Size(), command.size() + 1);
        // The length is passed explicitly so that the zero byte takes part in the comparison. For
        // the empty command the block is that single byte.
        EXPECT_EQ(std::string(block.Data(), block.Size()), command + '\0');
    }
}

} // namespace
