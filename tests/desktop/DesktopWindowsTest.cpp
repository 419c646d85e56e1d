// The windows on screens of a netbook, a laptop and a desktop: each placed
// inside the screen with its title bar visible, a second instance's window
// beside the first, fonts that grow with the screen's DPI and scale, the
// preset names whole in their tooltips, the NC file dialog's filters, and a
// screen that shows the job (its vises after a model is chosen, nothing of
// a removed one). Pictures of each go to build/screenshots-x11.

#include "DesktopFixture.h"
#include "support/SameBytes.h"

#include <QImage>

namespace {

using desktop::WindowId;

constexpr int kPresetList = 1040;
constexpr int kViseRotary = 1018;
constexpr int kInfo = 1015;
constexpr int kEditPreset = 1051;
constexpr int kAddPreset = 1041;

struct Screen {
    const char* Name;
    const char* Size;
    int Width;
    int Height;
    int Dpi;                 // 0: the server's default
    const char* ScaleFactor; // QT_SCALE_FACTOR, or nullptr
};

void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.Name; }

const Screen kScreens[] = {
    {"netbook", "1024x600", 1024, 600, 0, nullptr},
    {"laptop", "1366x768", 1366, 768, 0, nullptr},
    {"desktop", "1920x1080", 1920, 1080, 0, nullptr},
    {"dpi144", "1920x1080", 1920, 1080, 144, nullptr},
    {"scale2", "1920x1080", 1920, 1080, 0, "2"},
};

class DesktopWindows : public DesktopTest, public testing::WithParamInterface<Screen> {
protected:
    DesktopWindows() : DesktopTest(GetParam().Size, GetParam().Dpi) {
        if (GetParam().ScaleFactor)
            ::setenv("QT_SCALE_FACTOR", GetParam().ScaleFactor, 1);
        else
            ::unsetenv("QT_SCALE_FACTOR");
    }
    ~DesktopWindows() override { ::unsetenv("QT_SCALE_FACTOR"); }

    std::string Shot(const std::string& what) const { return what + "-" + GetParam().Name; }
    // The window's frame lies on the screen with its title bar (the frame
    // above the client area) visible; too tall a window keeps its top.
    void ExpectOnScreen(WindowId window, const std::string& what) {
        const QRect frame = session_.FrameGeometry(window);
        const QRect client = session_.Geometry(window);
        EXPECT_GE(frame.top(), 0) << what << ": the title bar is above the screen";
        EXPECT_GT(client.top(), frame.top()) << what << ": no title bar";
        EXPECT_GE(frame.left(), 0) << what;
        EXPECT_LE(frame.right(), GetParam().Width - 1) << what;
        if (frame.height() <= GetParam().Height) {
            EXPECT_LE(frame.bottom(), GetParam().Height - 1) << what;
        }
    }
};

// A window of fixed size tells the window manager so (its smallest and
// largest sizes are one), and the window manager then offers neither
// resizing nor maximizing. (openbox still draws a maximize button, in its
// theme's disabled look, while a button nearer the title, minimize, stays.)
void ExpectFixed(const desktop::DesktopSession& session, WindowId window, const std::string& what) {
    const std::string hints = session.Property(window, "WM_NORMAL_HINTS");
    const auto sizeAfter = [&](const std::string& label) {
        const size_t at = hints.find(label);
        return at == std::string::npos
                   ? std::string()
                   : hints.substr(at + label.size(), hints.find('\n', at) - at - label.size());
    };
    EXPECT_NE(sizeAfter("minimum size: "), "") << what << ": " << hints;
    EXPECT_EQ(sizeAfter("minimum size: "), sizeAfter("maximum size: ")) << what << ": " << hints;
    const std::string actions = session.Property(window, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(actions.find("MAXIMIZE"), std::string::npos) << what << ": " << actions;
    EXPECT_EQ(actions.find("RESIZE"), std::string::npos) << what << ": " << actions;
}

TEST_P(DesktopWindows, TheMainWindowAndItsDialogsFitTheScreenWithTheirTitleBars) {
    StoreModel(0);
    Spool(TestData("plate.nc"));
    EngraverProcess engraver({});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("N/A FT1 50 0 0");
    const WindowId main = FocusedMainWindow(*velmora);
    ASSERT_NE(main, 0u);
    ExpectOnScreen(main, "main window");
    ExpectFixed(session_, main, "main window");
    session_.Screenshot(Shot("main"));
    // The Open dialog: the NC files first.
    const std::vector<WindowId> before = session_.VisibleWindows(velmora->Pid());
    session_.Key("ctrl+o");
    const WindowId open = WaitForNewWindow(velmora->Pid(), before);
    ASSERT_NE(open, 0u);
    ExpectOnScreen(open, "open dialog");
    session_.Screenshot(Shot("open-dialog"));
    session_.Key("Escape");
    ASSERT_TRUE(WaitUntilGone(open));
    // The Option dialog.
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));
    session_.Key("alt+p");
    const WindowId option = session_.WaitForWindow(velmora->Pid(), "^Option$");
    ASSERT_NE(option, 0u);
    ExpectOnScreen(option, "option dialog");
    ExpectFixed(session_, option, "option dialog");
    session_.Screenshot(Shot("option"), option);
    session_.Key("Escape");
    ASSERT_TRUE(WaitUntilGone(option));
    CloseDroppingTheJobs(velmora->Pid());
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
}

INSTANTIATE_TEST_SUITE_P(Screens, DesktopWindows, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Screen>& info) {
                             return std::string(info.param.Name);
                         });

class DesktopWindowsAt : public DesktopTest {
protected:
    DesktopWindowsAt() : DesktopTest("1366x768") {}
};

TEST_F(DesktopWindowsAt, ASecondInstancesWindowOpensBesideTheFirst) {
    StoreModel(0);
    EngraverProcess engraver({});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto first = StartVelmora("", "first");
    const WindowId firstMain = session_.WaitForWindow(first->Pid(), kMainName);
    ASSERT_NE(firstMain, 0u) << first->Errors();
    auto second = StartVelmora("", "second");
    WaitForBox(second->Pid());
    session_.Key("alt+n"); // both stay
    const WindowId secondMain = session_.WaitForWindow(second->Pid(), kMainName);
    ASSERT_NE(secondMain, 0u) << second->Errors();
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.IsViewable(secondMain); }));
    const QRect a = session_.FrameGeometry(firstMain);
    const QRect b = session_.FrameGeometry(secondMain);
    EXPECT_NE(a.topLeft(), b.topLeft()) << "the second window lies exactly on the first";
    EXPECT_GE(b.top(), 0);
    session_.Screenshot("second-instance-cascade");
    session_.Key("alt+c");
    EXPECT_EQ(second->Wait(), 0) << second->Errors();
}

TEST_F(DesktopWindowsAt, TheMaximizeButtonOfTheMainWindowChangesNothing) {
    StoreModel(0);
    EngraverProcess engraver({});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("");
    const WindowId main = FocusedMainWindow(*velmora);
    ASSERT_NE(main, 0u);
    const QRect before = session_.FrameGeometry(main);
    session_.Click(session_.MaximizeButton(main));
    // The window manager takes the clicks in turn: once the wheel turned up
    // on the title bar has rolled the window up, the click before it is done.
    const QPoint title(before.center().x(), session_.MaximizeButton(main).y());
    const auto shaded = [&] {
        return session_.Property(main, "_NET_WM_STATE").find("SHADED") != std::string::npos;
    };
    session_.Click(title, 4);
    ASSERT_TRUE(desktop::WaitUntil(shaded)) << "the wheel on the title bar did not roll it up";
    session_.Click(title, 5);
    ASSERT_TRUE(desktop::WaitUntil([&] { return !shaded(); }));
    EXPECT_EQ(session_.FrameGeometry(main), before);
    EXPECT_EQ(session_.Property(main, "_NET_WM_STATE").find("MAXIMIZED"), std::string::npos);
    session_.Screenshot("main-after-maximize-click");
    session_.Key("alt+c");
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
}

TEST_F(DesktopWindowsAt, PresetNamesAreWholeInTheirTooltips) {
    StoreModel(0);
    Spool(TestData("plate.nc"));
    EngraverProcess engraver({});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("N/A FT1 50 0 0");
    const WindowId main = session_.WaitForWindow(velmora->Pid(), kMainName);
    ASSERT_NE(main, 0u) << velmora->Errors();
    const QRect list = session_.ControlRect(main, kMain, kPresetList);
    const std::vector<WindowId> before = session_.VisibleWindows(velmora->Pid());
    // The pointer rests on the first preset, whose name the list cuts.
    session_.Tool(
        {"xdotool", "mousemove", std::to_string(list.left() + 40), std::to_string(list.top() + 6)});
    const WindowId tip = WaitForNewWindow(velmora->Pid(), before);
    ASSERT_NE(tip, 0u) << "no tooltip";
    const QRect tipRect = session_.Geometry(tip);
    EXPECT_GT(tipRect.width(), list.width() - 20) << "the tooltip holds the whole name";
    session_.Screenshot("main-preset-tooltip");
    CloseDroppingTheJobs(velmora->Pid());
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
}

TEST_F(DesktopWindowsAt, AModelChosenAfterAFlatJobOffersNoRingVise) {
    // The usual first start: the job comes, then the model is chosen.
    Spool(TestData("plate.nc"));
    EngraverProcess engraver({"--output", home_.File("received")});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("N/A FT1 50 0 0");
    const WindowId main = session_.WaitForWindow(velmora->Pid(), kMainName);
    ASSERT_NE(main, 0u) << velmora->Errors();
    // "Select 'Machine Model' first.", then the model list opens: ZK-9. The
    // second key waits for the list: sent while the box is still closing,
    // it would reach no list and the model would never be chosen.
    const WindowId box = WaitForBox(velmora->Pid());
    ASSERT_NE(box, 0u);
    const std::vector<WindowId> before = session_.VisibleWindows(velmora->Pid());
    session_.Key("Return");
    ASSERT_TRUE(WaitUntilGone(box)) << "the box stayed";
    ASSERT_NE(WaitForNewWindow(velmora->Pid(), before), 0u) << "the model list did not open";
    session_.Key("Return");
    ASSERT_TRUE(desktop::WaitUntil([&] { return ProfileValue("MachineType") == "0"; }));
    // Where "Rotary" would be there is no button to click.
    session_.ClickControl(main, kMain, kViseRotary);
    session_.Screenshot("main-model-after-flat-job", main);
    CloseDroppingTheJobs(velmora->Pid());
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
    EXPECT_EQ(Received().find("!VB"), std::string::npos) << Received();
}

TEST_F(DesktopWindowsAt, ARemovedJobLeavesNoInformationBehind) {
    StoreModel(0);
    Spool(TestData("plate.nc"));
    EngraverProcess engraver({});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("N/A FT1 50 0 0");
    const WindowId main = FocusedMainWindow(*velmora);
    ASSERT_NE(main, 0u);
    const QRect info = session_.ControlRect(main, kMain, kInfo);
    ASSERT_GT(desktop::InkShare(session_.Grab(), info), 0.01) << "the job's information";
    // Delete on the NC data list removes the job.
    session_.Key("alt+6 Delete");
    EXPECT_TRUE(desktop::WaitUntil([&] {
        return desktop::InkShare(session_.Grab(), info) < 0.001;
    })) << "the removed job's information is still shown";
    session_.Screenshot("main-job-removed", main);
    session_.Key("alt+c");
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
}

TEST_F(DesktopWindowsAt, AddNewSelectsTheNewPresetAndKeepsTheSettingsOnScreen) {
    StoreModel(0);
    const std::string nc = Spool(TestData("plate.nc"));
    EngraverProcess engraver({"--output", home_.File("received")});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("N/A FT1 50 0 0");
    const WindowId main = FocusedMainWindow(*velmora);
    ASSERT_NE(main, 0u);
    // A feed rate of the operator's, then "Edit Preset" and "Add new...".
    session_.Key("alt+5 ctrl+a");
    session_.Type("13");
    session_.ClickControl(main, kMain, kEditPreset);
    session_.ClickControl(main, kMain, kAddPreset);
    const WindowId input = session_.WaitForWindow(velmora->Pid(), "^Add new preset$");
    ASSERT_NE(input, 0u);
    session_.Type("Brass 13");
    session_.Key("Return");
    ASSERT_TRUE(WaitUntilGone(input));
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));
    session_.Screenshot("main-preset-added", main);
    // The job goes out with the settings as they were, not the first
    // preset's 4 mm/s.
    session_.Key("alt+7");
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
    const std::string expected =
        kFlatView + Build(nc, {"--model", "0", "--vise", "0", "--measure", "1", "--method", "1",
                               "--coolant", "1", "--feed", "13mm/s"});
    ExpectSameBytes(Received(), expected);
}

} // namespace
