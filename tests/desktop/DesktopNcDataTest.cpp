// The NC data list's actions on a real display: its context menu by a real
// right click, Delete on the list, and Ctrl+O with the file dialog answered
// by keys. What the list holds is shown by what "7. Transmit" sends and by
// Velmora ending once the list is empty.

#include "DesktopFixture.h"
#include "support/SameBytes.h"

namespace {

using desktop::WindowId;

// A flat item selected in the shown window tells the flat vise twice: once
// as it is selected, once more as its preset sets the vise it had cleared.
const std::string kFlatSelected = kFlatView + kFlatView;

struct RemoveCase {
    const char* Name;
    bool ByMenu; // else Delete on the list
};

void PrintTo(const RemoveCase& c, std::ostream* out) { *out << c.Name; }

class DesktopRemove : public DesktopTest, public testing::WithParamInterface<RemoveCase> {};

TEST_P(DesktopRemove, TheSelectedItemLeavesTheListAndTheOtherIsSent) {
    StoreModel(0);
    const std::string spooled = WriteFile("spooled.nc", TestData("plate.nc"));
    const std::string file = WriteFile("file.nc", Sample("nameplate.nc"));
    Spool(TestData("plate.nc"));
    EngraverProcess engraver({"--output", home_.File("received")});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    // The spooled job, then the file, selected and scrolled into view.
    desktop::Child velmora({VELMORA_EXE, "N/A FT1 50 0 0", file}, home_.File("velmora"));
    const WindowId main = FocusedMainWindow(velmora);
    ASSERT_NE(main, 0u);
    const QRect list = session_.ControlRect(main, kMain, kNcDataList);
    const QPoint onItem(list.left() + list.width() / 3, list.top() + 20);

    if (GetParam().ByMenu) {
        const std::vector<WindowId> before = session_.VisibleWindows(velmora.Pid());
        session_.Click(onItem, 3);
        const WindowId menu = WaitForNewWindow(velmora.Pid(), before);
        ASSERT_NE(menu, 0u) << "no context menu";
        session_.Screenshot("main-nc-data-menu", main);
        // "Remove" is the menu's last item.
        const QRect items = session_.Geometry(menu);
        session_.Click(QPoint(items.center().x(), items.bottom() - 8));
        ASSERT_TRUE(WaitUntilGone(menu));
    } else {
        session_.Click(onItem);
        session_.Key("Delete");
    }
    // The list is left without a selection: the remaining item is chosen.
    session_.Click(onItem);
    ASSERT_TRUE(desktop::WaitUntil([&] { return TopItemSelected(main); }));
    Transmit(main);
    // Only the spooled job was left.
    ExpectEndsAfterTheJob(velmora, main);
    EXPECT_EQ(engraver.Quit(), 0);
    const std::string received = Received();
    const std::string sent = Build(spooled, kFirstFlatPreset);
    EXPECT_GE(received.size(), sent.size());
    EXPECT_TRUE(received.ends_with(sent));
    EXPECT_EQ(received.find(Build(file, kFirstFlatPreset)), std::string::npos)
        << "the removed item was sent";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ways, DesktopRemove,
                         testing::Values(RemoveCase{"ContextMenu", true},
                                         RemoveCase{"DeleteKey", false}),
                         [](const testing::TestParamInfo<RemoveCase>& info) {
                             return std::string(info.param.Name);
                         });
// clang-format on

TEST_F(DesktopTest, CtrlOOpensTheFileDialogAndTheTypedFileIsAdded) {
    StoreModel(0);
    const std::string spooled = WriteFile("spooled.nc", TestData("plate.nc"));
    // A ring, by its header line.
    const std::string header = TestData("ring-header.dat");
    const std::string opened = WriteFile("ring.dat", header);
    const std::string ring = WriteFile("ring.nc", header.substr(header.find('\n') + 1));
    Spool(TestData("plate.nc"));
    // The machine holds the line once the ring's job has begun (after the
    // two vise commands), so the job is seen running, however short.
    EngraverProcess engraver({"--output", home_.File("received"), "--hold-after", "40"});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("N/A FT1 50 0 0");
    const WindowId main = FocusedMainWindow(*velmora);
    ASSERT_NE(main, 0u);

    session_.Key("ctrl+o");
    const WindowId dialog = session_.WaitForWindow(velmora->Pid(), "^Open$");
    ASSERT_NE(dialog, 0u) << "no file dialog";
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == dialog; }));
    // The file name field has the focus; Return opens the typed file (also
    // while the field offers it in its completion list).
    session_.Type(opened);
    session_.Screenshot("open-file-dialog", dialog);
    session_.Key("Return");
    ASSERT_TRUE(WaitUntilGone(dialog));
    // The ring is added and selected, which tells the machine its vise; once
    // that command is out (the port is busy until then), "7. Transmit"
    // sends the ring, then the spooled job follows.
    ASSERT_TRUE(desktop::WaitUntil([&] {
        return Received(engraver) >= static_cast<long>(kFlatView.size() + kRingView.size());
    }));
    Transmit(main);
    ASSERT_NE(engraver.WaitForEvent("hold "), "");
    engraver.Command("release");
    ExpectMainWindowBack(main);
    Transmit(main);
    ExpectEndsAfterTheJob(*velmora, main);
    EXPECT_EQ(engraver.Quit(), 0);
    const std::string expected = kFlatView + kRingView + Build(ring, kFirstRingPreset) +
                                 kFlatSelected + Build(spooled, kFirstFlatPreset);
    const std::string received = Received();
    ExpectSameBytes(received, expected);
}

} // namespace
