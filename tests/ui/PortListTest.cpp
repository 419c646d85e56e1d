// The port list panel with declared ptys standing for adapters: item texts,
// images, data and enabled state, the "LastPort" selection, and adapters
// plugged in and out while the window runs.

#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"

#include "platform/StringTable.h"
#include "settings/ProfileKeys.h"
#include "support/CaseName.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <ostream>

namespace {

namespace id = ui::id;

// Tests declare their engravers first and then call Open, since the window lists the ports found
// when the table is rebuilt there. Engravers declared later show up at the next tick of the port
// watch timer, which the tests fire by hand.
class PortListTest : public testing::Test {
protected:
    // The timers stop before the window goes. The port table outlives a test, so it is rebuilt
    // last, when the test's own engravers are already destroyed and no row is busy with a job.
    void TearDown() override {
        if (window_) {
            window_->KillTimer(ui::MainWindow::kModelPromptTimer);
            window_->KillTimer(ui::MainWindow::kPortWatchTimer);
        }
        window_.reset();
        EXPECT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
        serial::GetPortTable().Rebuild();
    }

    // Opens the window on the ports declared so far.
    ui::MainWindow& Open(int model) {
        // The model and the table have to be in place before Create, which fills the list from
        // them. A model of -1 means that none is chosen.
        EXPECT_TRUE(settings::WriteInt(settings::kMachineType, model));
        serial::GetPortTable().Rebuild();
        window_ = std::make_unique<ui::MainWindow>();
        window_->Create();
        return *window_;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < window_->PortList.Count(); ++i)
            texts.push_back(window_->PortList.ItemText(i));
        return texts;
    }

    // Setting the index from code does not emit activated, which Qt sends only for a choice by the
    // user, so it is emitted here by hand.
    void ChooseModel(int index) {
        auto* models = window_->ControlAs<QComboBox>(id::kModelList);
        models->setCurrentIndex(index);
        emit models->activated(index);
    }

    // Declared before the window and therefore destroyed after it.
    SerialTestFolders folders_;
    std::unique_ptr<ui::MainWindow> window_;
};

TEST_F(PortListTest, NoModelListsNothingAndReportsNothing) {
    Engraver engraver(folders_);
    ASSERT_TRUE(engraver.Ready());
    BoxRecorder boxes;
    ui::MainWindow& window = Open(-1);
    // Stopped so that the prompt for a model cannot come up during the test.
    window.KillTimer(ui::MainWindow::kModelPromptTimer);
    // An engraver is ready, so the empty list comes from the missing model and not from missing
    // ports. That is also why no box is raised.
    EXPECT_EQ(window.PortList.Count(), 0);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(PortListTest, ChosenModelListsEveryUsbPortWithItsNameTextImageAndRow) {
    Engraver first(folders_);
    Engraver second(folders_);
    ASSERT_TRUE(first.Ready() && second.Ready());
    ui::MainWindow& window = Open(-1);
    window.KillTimer(ui::MainWindow::kModelPromptTimer);
    ChooseModel(0);
    ASSERT_EQ(window.PortList.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const std::string& port = (i == 0 ? first : second).Port();
        SCOPED_TRACE(port);
        // Rows are in table order, which is the order of the COM numbers here.
        int position = RowOf(port);
        EXPECT_EQ(window.PortList.ItemText(position), "[USB] ZK-9 (" + port + ")");
        EXPECT_EQ(window.PortList.Record(position)->Image, 1);
        // The item's data is its row in the port table, which leads from a list item back to its
        // port. Position and row agree here only because both ports are listed.
        EXPECT_EQ(window.PortList.GetItemUserData(position), RowOf(port));
        EXPECT_TRUE(window.PortList.IsItemEnabled(position));
    }
    EXPECT_EQ(window.PortList.CurSel(), 0) << "no LastPort: the first item";
    // Another model relists the same ports under its name.
    ChooseModel(2);
    // The model's name is part of each item's text, so a new model has to rebuild the texts
    // although the ports are the same.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"[USB] BL-40 (" + first.Port() + ")",
                                                 "[USB] BL-40 (" + second.Port() + ")"}));
}

struct ShowAllCase {
    const char* Name;
    int ShowAllPorts;
    // An empty setting of ShowAllPorts (0) is expected to leave just "usb", while 1 adds "plain"
    // after it.
    std::vector<std::string> Listed; // descriptions of the listed ports, in order
};
void PrintTo(const ShowAllCase& c, std::ostream* os) { *os << c.Name; }

class PortListShowAllTest : public PortListTest, public testing::WithParamInterface<ShowAllCase> {};

TEST_P(PortListShowAllTest, PortsWithoutUsbInTheirNameNeedShowAllPorts) {
    // The two ports differ in their descriptions: one contains "USB", the other does not. The
    // setting is written before Open because the list is filled during it.
    Engraver usb(folders_, {"--description", "Virtual USB Engraver"});
    Engraver plain(folders_, {"--description", "Communications Port"});
    ASSERT_TRUE(usb.Ready() && plain.Ready());
    EXPECT_TRUE(settings::WriteInt(settings::kShowAllPorts, GetParam().ShowAllPorts));
    ui::MainWindow& window = Open(1);
    std::vector<std::string> names;
    serial::GetPortTable().GetDisplayNames(names);
    std::vector<std::string> listed;
    for (int i = 0; i < window.PortList.Count(); ++i) {
        // With ports left out, the position in the list need not be the row in the table, so the
        // port is found through the item's data.
        int row = static_cast<int>(window.PortList.GetItemUserData(i));
        bool isUsb = row == RowOf(usb.Port());
        EXPECT_EQ(window.PortList.Record(i)->Image, isUsb ? 1 : 0);
        const std::string& port = isUsb ? usb.Port() : plain.Port();
        // The text starts with "[USB]" for the plain port too. Only the image, 0 instead of 1,
        // tells the two kinds apart.
        EXPECT_EQ(window.PortList.ItemText(i), "[USB] ZK-7 (" + port + ")") << "same form";
        listed.push_back(isUsb ? "usb" : "plain");
    }
    EXPECT_EQ(listed, GetParam().Listed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ShowAll, PortListShowAllTest,
                         testing::Values(ShowAllCase{"UsbPortsOnly", 0, {"usb"}},
                                         ShowAllCase{"AllPorts", 1, {"usb", "plain"}}),
                         CaseName());
// clang-format on

struct LastPortCase {
    const char* Name;
    // The LastPort value from the two port names; expected selection.
    std::string (*LastPort)(const std::string& first, const std::string& second);
    int Selected;
};
void PrintTo(const LastPortCase& c, std::ostream* os) { *os << c.Name; }

class PortListLastPortTest : public PortListTest,
                             public testing::WithParamInterface<LastPortCase> {};

// The stored text is compared with the start of each item's text, beginning at the second item and
// coming to the first one last. "[USB] ZK" fits both items, so item 1 is selected. "COM" stands
// inside the texts but not at their start, so nothing matches and item 0 is selected.
TEST_P(PortListLastPortTest, LastPortPrefixSelectsFromTheSecondItemOnAndTheFirstLast) {
    Engraver first(folders_);
    Engraver second(folders_);
    ASSERT_TRUE(first.Ready() && second.Ready());
    // The port names are known only once the engravers run, so a case holds a function that builds
    // its value from them.
    EXPECT_TRUE(
        settings::WriteText(settings::kLastPort, GetParam().LastPort(first.Port(), second.Port())));
    ui::MainWindow& window = Open(0);
    ASSERT_EQ(window.PortList.Count(), 2);
    EXPECT_EQ(window.PortList.CurSel(), GetParam().Selected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    LastPort, PortListLastPortTest,
    testing::Values(
        LastPortCase{"BothMatchTheLaterWins",
                     [](const std::string&, const std::string&) { return std::string("[USB] ZK"); },
                     1},
        LastPortCase{"OnlyTheFirstMatches",
                     [](const std::string& a, const std::string&) {
                         // The whole text of the first item. The second item differs in its port
                         // name and does not match, so the search goes on to item 0.
                         return "[USB] ZK-9 (" + a + ")";
                     },
                     0},
        LastPortCase{"CaseIsIgnored",
                     [](const std::string&, const std::string& b) {
                         // The closing bracket is left out, which still matches, since a prefix is
                         // enough.
                         std::string text = "[usb] zk-9 (" + b;
                         // tolower takes only values of unsigned char and EOF, hence the cast
                         // before the call.
                         for (char& c : text)
                             c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                         return text;
                     },
                     1},
        LastPortCase{"NothingMatchesTheFirstIsSelected",
                     [](const std::string&, const std::string&) { return std::string("COM"); }, 0}),
    CaseName());
// clang-format on

TEST_F(PortListTest, EmptyListWithAModelReportsNoPortWithTheErrorIcon) {
    // Set up before Open, because the box is raised while the window is being created.
    BoxRecorder boxes;
    ui::MainWindow& window = Open(0);
    EXPECT_EQ(window.PortList.Count(), 0);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, platform::LoadString(102));
    // The same lack of a port shows the error icon here, but no icon when the command button is
    // pressed.
    EXPECT_EQ(boxes.Requests()[0].Icon, platform::BoxIcon::Error);
    EXPECT_EQ(boxes.Requests()[0].Buttons, platform::BoxButtons::Ok);
}

TEST_F(PortListTest, AdaptersPluggedAndUnpluggedWhileTheWindowRuns) {
    // Held by pointer so that the adapter can be unplugged in mid-test with reset.
    auto first = std::make_unique<Engraver>(folders_);
    ASSERT_TRUE(first->Ready());
    ui::MainWindow& window = Open(0);
    ASSERT_EQ(window.PortList.Count(), 1);
    // The timer would tick once a second. The test fires it by hand and so does not depend on the
    // clock.
    EXPECT_EQ(window.TimerInterval(ui::MainWindow::kPortWatchTimer), 1000);

    // A tick without a change keeps the list.
    ASSERT_TRUE(window.FireTimer(ui::MainWindow::kPortWatchTimer));
    EXPECT_EQ(window.PortList.Count(), 1);

    auto second = std::make_unique<Engraver>(folders_);
    ASSERT_TRUE(second->Ready());
    ASSERT_TRUE(window.FireTimer(ui::MainWindow::kPortWatchTimer));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"[USB] ZK-9 (" + first->Port() + ")",
                                                 "[USB] ZK-9 (" + second->Port() + ")"}));
    // The new adapter is added behind the first, and the selection stays where it was.
    EXPECT_EQ(window.PortList.CurSel(), 0);

    second.reset();
    ASSERT_TRUE(window.FireTimer(ui::MainWindow::kPortWatchTimer));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"[USB] ZK-9 (" + first->Port() + ")"}));

    // The last adapter goes: the list empties and says so, once.
    first.reset();
    // Recorded from here on, so only the two ticks below count. The first empties the list and
    // raises the box; the second finds it already empty and must not raise another.
    BoxRecorder boxes;
    ASSERT_TRUE(window.FireTimer(ui::MainWindow::kPortWatchTimer));
    EXPECT_EQ(window.PortList.Count(), 0);
    ASSERT_TRUE(window.FireTimer(ui::MainWindow::kPortWatchTimer));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, platform::LoadString(102));
}

TEST_F(PortListTest, BusyPortIsGreyedWhileItsJobRunsAndBackAfterwards) {
    // The engraver holds the job early on. Otherwise the job might be over before the tick that is
    // to find the port busy.
    Engraver engraver(folders_, {"--hold-after", "64"});
    ASSERT_TRUE(engraver.Ready());
    ui::MainWindow& window = Open(0);
    ASSERT_EQ(window.PortList.Count(), 1);
    auto* progress = new ui::ProgressWindow;
    // The job goes to the port selected in the list. Port and data are set before CreateModeless,
    // after which the job runs.
    progress->PortIndex = window.SelectedPortIndex();
    progress->JobBuffer = BlockOf(JobText(5000));
    progress->CreateModeless();
    ASSERT_TRUE(engraver.WaitForPortHold());
    ASSERT_TRUE(window.FireTimer(ui::MainWindow::kPortWatchTimer));
    EXPECT_FALSE(window.PortList.IsItemEnabled(0));
    EXPECT_EQ(window.PortList.Count(), 1) << "the same list, only the mark changed";
    // After the release the row has to be free before the timer fires, as it is the tick that
    // brings the busy mark in the list up to date.
    engraver.Release();
    ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
    ASSERT_TRUE(window.FireTimer(ui::MainWindow::kPortWatchTimer));
    EXPECT_TRUE(window.PortList.IsItemEnabled(0));
}

TEST_F(PortListTest, ShowAllCheckBoxRefillsFromTheFields) {
    // Without "USB" in its description this port is listed only while all ports are shown, so
    // clearing the check box empties the list.
    Engraver plain(folders_, {"--description", "Communications Port"});
    ASSERT_TRUE(plain.Ready());
    EXPECT_TRUE(settings::WriteInt(settings::kShowAllPorts, 1));
    ui::MainWindow& window = Open(0);
    ASSERT_EQ(window.PortList.Count(), 1);
    // Created after Open, so the one box counted below comes from the refill.
    BoxRecorder boxes;
    // The first call sets the check box, and the second sends the window the command a click would
    // send. The window then takes the state into ShowAllPorts and refills the list.
    window.CheckButton(id::kShowAllPortsCheck, 0);
    window.SendCommand(id::kShowAllPortsCheck, 0);
    EXPECT_EQ(window.ShowAllPorts, 0);
    EXPECT_EQ(window.PortList.Count(), 0);
    EXPECT_EQ(boxes.Requests().size(), 1u);
}

} // namespace
