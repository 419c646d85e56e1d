// The check at "7. Transmit" on a real display: a job that leaves its plate
// is asked about; Enter (No) keeps it in the list with nothing sent, "Yes"
// sends it; the job log has a line for each answer. The View dialog shows
// the same job's path outside the plate in red.

#include "DesktopFixture.h"

#include "support/SameBytes.h"
#include "support/ScopedEnv.h"

namespace {

using desktop::WindowId;

constexpr int kView = 1013;
constexpr int kViewNc = 140;
constexpr int kPreview = 1026;
constexpr char kViewName[] = "^View NC Data$";

// The pixels of the red the check's marks are drawn in.
int RedPixels(const QImage& picture) {
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            red += qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
        }
    return red;
}

TEST_F(DesktopTest, AJobOffItsPlateIsAskedAboutNoKeepsItAndYesSendsIt) {
    ScopedEnv state("XDG_STATE_HOME", home_.File("state"));
    const std::string log = home_.File("state/velmora/jobs.log");
    StoreModel(0);
    // The path reaches X = -3 mm: off the 20 x 10 mm plate on the left.
    const std::string nc = Spool(TestData("plate.nc"));
    EngraverProcess engraver({"--output", home_.File("received")});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("20x10 FT1 50 0 0");
    const WindowId main = FocusedMainWindow(*velmora);
    ASSERT_NE(main, 0u);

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

TEST_F(DesktopTest, TheViewDialogDrawsThePathOutsideThePlateInRed) {
    StoreModel(0);
    // The path reaches X = -3 mm: off the 20 x 10 mm plate on the left.
    Spool(TestData("plate.nc"));
    EngraverProcess engraver({});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("20x10 FT1 50 0 0");
    const WindowId main = FocusedMainWindow(*velmora);
    ASSERT_NE(main, 0u);

    session_.ClickControl(main, kMain, kView);
    const WindowId dialog = session_.WaitForWindow(velmora->Pid(), kViewName);
    ASSERT_NE(dialog, 0u) << "no View dialog";
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == dialog; }));
    // The cut from (10, 5) to (-3, 7) leaves the plate for 3 mm of its 13:
    // a red stretch of the picture, left of the plate.
    ASSERT_TRUE(desktop::WaitUntil([&] {
        const QImage picture = session_.Grab().copy(
            session_.ControlRect(dialog, kViewNc, kPreview).adjusted(2, 2, -2, -2));
        return RedPixels(picture) > 40;
    })) << "no red in the picture";
    session_.Screenshot("view-check-outside-plate", dialog);

    session_.Key("Escape");
    ASSERT_TRUE(WaitUntilGone(dialog));
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));
    CloseDroppingTheJobs(velmora->Pid());
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
}

} // namespace
