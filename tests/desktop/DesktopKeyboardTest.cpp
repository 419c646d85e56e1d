// The window on a real display without a mouse, and what an operator sees
// around it: a whole job by Tab, mnemonics, arrow keys and Space; the vise
// buttons by arrow keys; the method's rules after a model change; the
// Command Transmission dialog; and a second instance's question, above every
// window. The machine's bytes are the evidence.

#include "DesktopFixture.h"
#include "support/SameBytes.h"

namespace {

using desktop::WindowId;

constexpr int kModelList = 1049;
constexpr int kCoolant = 1036;
constexpr char kCommandName[] = "^Transmit command to ";

class DesktopKeyboard : public DesktopTest {
protected:
    // Velmora with a flat job, a stored ZK-9 and the engraver attached,
    // its main window up and focused.
    WindowId StartFlatJob() {
        StoreModel(0);
        nc_ = Spool(TestData("plate.nc"));
        engraver_ = std::make_unique<EngraverProcess>(
            std::vector<std::string>{"--output", home_.File("received")});
        EXPECT_NE(engraver_->WaitForEvent("ready "), "");
        velmora_ = StartVelmora("N/A FT1 50 0 0");
        const WindowId main = session_.WaitForWindow(velmora_->Pid(), kMainName);
        EXPECT_NE(main, 0u);
        EXPECT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));
        return main;
    }
    // Waits until the machine has received count bytes in all.
    bool WaitForBytes(long count) {
        return desktop::WaitUntil([&] { return Received(*engraver_) >= count; });
    }
    std::string Finish() {
        EXPECT_EQ(velmora_->Wait(), 0) << velmora_->Errors();
        EXPECT_EQ(engraver_->Quit(), 0);
        return Received();
    }

    std::string nc_;
    std::unique_ptr<EngraverProcess> engraver_;
    std::unique_ptr<desktop::Child> velmora_;
};

TEST_F(DesktopKeyboard, AWholeJobByKeysAlone) {
    StartFlatJob();
    // 1. Vise Selection: "Flat" chosen again with Space (the machine is told,
    // the preset's coolant and method come back).
    session_.Key("alt+1 space");
    // 2. Coolant: off.
    session_.Key("alt+2 space");
    // 4. Surface Measurement: from the checked "Height" to "Slope".
    session_.Key("alt+4 Right");
    // 5. Feed Rate: 7 typed, then one step up on the slider (Tab).
    session_.Key("alt+5 ctrl+a");
    session_.Type("7");
    session_.Key("Tab Right");
    // 6. NC Data, then on through "View" to "7. Transmit" (Tab passes over
    // "Open...", "Save as..." and "Remove", out of sight): Enter.
    session_.Key("alt+6 Tab Tab Return");
    const std::string received = Finish();
    const std::string expected = kFlatView + std::string("!VA0;") + '\0' +
                                 Build(nc_, {"--model", "0", "--vise", "0", "--measure", "2",
                                             "--method", "1", "--coolant", "0", "--feed", "8mm/s"});
    ExpectSameBytes(received, expected);
}

TEST_F(DesktopKeyboard, TabAndSpaceReachTransmitFromTheFeedRate) {
    StartFlatJob();
    // 3. Method: from the checked "Cutting" to "Engraving" (coolant off).
    session_.Key("alt+3 Right alt+5");
    // From the feed rate edit on: the slider, the port, the NC data, "View"
    // and "7. Transmit" (the material list and three buttons out of sight
    // are passed over).
    session_.Key("Tab Tab Tab Tab Tab space");
    const std::string received = Finish();
    const std::string expected =
        kFlatView + Build(nc_, {"--model", "0", "--vise", "0", "--measure", "1", "--method", "0",
                                "--coolant", "0", "--feed", "4mm/s"});
    ExpectSameBytes(received, expected);
}

TEST_F(DesktopKeyboard, ArrowKeysStayOnTheVisesThatCanBeSeen) {
    const WindowId main = StartFlatJob();
    ASSERT_TRUE(WaitForBytes(static_cast<long>(kFlatView.size())));
    // "Flat" is the only vise of a flat job in sight: the arrow keys do not
    // go to "Cutting" (1017, below the visible area), so the machine is
    // told no "!VA1;" and the measurement stays.
    session_.Key("alt+1 Down Down Up Right");
    session_.Screenshot("main-vise-arrows", main);
    CloseDroppingTheJobs(velmora_->Pid());
    EXPECT_EQ(Finish(), kFlatView);
}

TEST_F(DesktopKeyboard, AfterAModelChangeTheCoolantStaysOffWithTheMethodEngraving) {
    const WindowId main = StartFlatJob();
    session_.Key("alt+3 Right"); // "Engraving": the coolant is cleared and disabled
    // ZK-9 to ZK-7, both with coolant, chosen with the mouse.
    session_.ClickControl(main, kMain, kModelList);
    session_.Key("Down Return");
    ASSERT_TRUE(desktop::WaitUntil([&] { return ProfileValue("MachineType") == "1"; }));
    session_.Screenshot("main-model-changed-engraving", main);
    // A click on the coolant check box changes nothing while it is disabled.
    session_.ClickControl(main, kMain, kCoolant);
    session_.Key("alt+7");
    const std::string received = Finish();
    const std::string expected =
        kFlatView + Build(nc_, {"--model", "1", "--vise", "0", "--measure", "1", "--method", "0",
                                "--coolant", "0", "--feed", "4mm/s"});
    ExpectSameBytes(received, expected);
}

TEST_F(DesktopKeyboard, CommandTransmissionSendsWhatIsTypedAndAnEmptyTextSendsNothing) {
    StartFlatJob();
    ASSERT_TRUE(WaitForBytes(static_cast<long>(kFlatView.size())));
    // On the way, the Option dialog of the same column, opened and left.
    session_.Key("alt+p");
    const WindowId option = session_.WaitForWindow(velmora_->Pid(), "^Option$");
    ASSERT_NE(option, 0u);
    session_.Screenshot("option-151", option);
    session_.Key("Escape");
    ASSERT_TRUE(WaitUntilGone(option));
    session_.Key("alt+m");
    const WindowId dialog = session_.WaitForWindow(velmora_->Pid(), kCommandName);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == dialog; }));
    // The focus is in the edit: typing goes there, Enter starts a line.
    session_.Type("!VA;");
    session_.Key("Return");
    session_.Type("!MT;");
    session_.Screenshot("command-152", dialog);
    session_.Key("alt+t");
    const std::string typed = std::string("!VA;\r\n!MT;") + '\0';
    ASSERT_TRUE(WaitForBytes(static_cast<long>(kFlatView.size() + typed.size())));
    // An empty text sends nothing: the next send follows directly.
    session_.Key("ctrl+a Delete alt+t");
    session_.Type("!MT;");
    session_.Key("alt+t");
    const std::string again = std::string("!MT;") + '\0';
    ASSERT_TRUE(WaitForBytes(static_cast<long>(kFlatView.size() + typed.size() + again.size())));
    session_.Key("Escape");
    ASSERT_TRUE(WaitUntilGone(dialog));
    CloseDroppingTheJobs(velmora_->Pid());
    EXPECT_EQ(Finish(), kFlatView + typed + again);
}

TEST_F(DesktopTest, ASecondInstancesQuestionShowsAboveEveryWindowAndYesClosesTheFirst) {
    StoreModel(0);
    EngraverProcess engraver({});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto first = StartVelmora("", "first");
    const WindowId firstMain = session_.WaitForWindow(first->Pid(), kMainName);
    ASSERT_NE(firstMain, 0u) << first->Errors();
    auto second = StartVelmora("N/A FT1 50 0 0", "second");
    const WindowId question = WaitForBox(second->Pid());
    ASSERT_NE(question, 0u);
    const std::vector<WindowId> stacking = session_.Stacking();
    ASSERT_FALSE(stacking.empty());
    EXPECT_EQ(stacking.back(), question) << "the question is not the topmost window";
    EXPECT_NE(session_.Property(question, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE"),
              std::string::npos);
    session_.Screenshot("second-instance-question");
    session_.Key("alt+y");
    EXPECT_EQ(first->Wait(), 0) << first->Errors();
    const WindowId secondMain = FocusedMainWindow(*second);
    ASSERT_NE(secondMain, 0u);
    session_.Key("alt+c");
    EXPECT_EQ(second->Wait(), 0) << second->Errors();
}

} // namespace
