// The check at "7. Transmit" on a real display: a job that leaves its plate
// is asked about; Enter (No) keeps it in the list with nothing sent, "Yes"
// sends it; the job log has a line for each answer.

#include "DesktopFixture.h"

#include "support/SameBytes.h"
#include "support/ScopedEnv.h"

namespace {

using desktop::WindowId;

TEST_F(DesktopTest, AJobOffItsPlateIsAskedAboutNoKeepsItAndYesSendsIt) {
    ScopedEnv state("XDG_STATE_HOME", home_.File("state"));
    const std::string log = home_.File("state/velmora/jobs.log");
    StoreModel(0);
    // The path reaches X = -3 mm: off the 20 x 10 mm plate on the left.
    const std::string nc = Spool(TestData("plate.nc"));
    EngraverProcess engraver({"--output", home_.File("received")});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("20x10 FT1 50 0 0");
    const WindowId main = session_.WaitForWindow(velmora->Pid(), kMainName);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));

    session_.ClickControl(main, kMain, kTransmit);
    WindowId question = WaitForBox(velmora->Pid());
    ASSERT_NE(question, 0u);
    session_.Screenshot("transmit-check-question", question);
    session_.Key("Return"); // the default answer is No
    ASSERT_TRUE(WaitUntilGone(question));
    // Nothing went, the window stays with the job still listed and chosen.
    ASSERT_TRUE(desktop::WaitUntil([&] {
        return ReadFile(log).find("result=refused") != std::string::npos;
    })) << ReadFile(log);
    EXPECT_TRUE(session_.IsViewable(main));
    EXPECT_TRUE(TopItemSelected(main));
    // Only the vise command of the job's selection has reached the machine.
    EXPECT_EQ(Received(engraver), static_cast<long>(kFlatView.size()));

    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));
    session_.ClickControl(main, kMain, kTransmit);
    question = WaitForBox(velmora->Pid());
    ASSERT_NE(question, 0u);
    session_.Key("alt+y");
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
    ExpectSameBytes(Received(), kFlatView + Build(nc, kFirstFlatPreset));
    // One line per answer: the refusal, then the job sent in full.
    const std::string lines = ReadFile(log);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
    EXPECT_LT(lines.find("result=refused"), lines.find("result=done")) << lines;
    EXPECT_NE(lines.find("\tsource=spool\t"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\tprogram=velmora\t"), std::string::npos) << lines;
}

} // namespace
