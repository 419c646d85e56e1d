// Jobs handed to a running Velmora on a real display: while a job is being
// sent, a notice and a second start map no window and ask nothing; the main
// window comes back on top, focused, with the next job selected, once the
// job has ended, and Velmora ends after the last one. NC data files named
// to a second start go to the running window. The machine's bytes are the
// evidence of what was listed.

#include "DesktopFixture.h"
#include "support/SameBytes.h"

namespace {

using desktop::WindowId;

// A flat item selected in the shown window tells the flat vise twice: once
// as it is selected, once more as its preset sets the vise it had cleared.
const std::string kFlatSelected = kFlatView + kFlatView;

class DesktopHandOver : public DesktopTest {
protected:
    // Waits until a program that should hand its job over and end has
    // ended; fails at once when it maps a window of its own instead.
    void ExpectEndsWithoutAWindow(desktop::Child& child) {
        bool windowed = false;
        ASSERT_TRUE(desktop::WaitUntil([&] {
            windowed = !session_.VisibleWindows(child.Pid()).empty();
            return windowed || !child.Running();
        }));
        EXPECT_FALSE(windowed) << "it mapped a window";
        EXPECT_EQ(child.Wait(), 0) << child.Errors();
    }
};

TEST_F(DesktopHandOver, DuringAJobANoticeAndASecondStartMapNoWindowAndEachJobFollowsInTurn) {
    StoreModel(0);
    const std::string first = WriteFile("first.nc", TestData("plate.nc"));
    const std::string second = WriteFile("second.nc", Sample("nameplate.nc"));
    const std::string third = WriteFile("third.nc", Sample("ring.nc"));
    Spool(TestData("plate.nc"));
    // The machine holds the line once the job has begun: the job is being
    // sent, whatever the load, until the test lets it go.
    EngraverProcess engraver({"--output", home_.File("received"), "--hold-after", "16"});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("N/A FT1 50 0 0");
    const WindowId main = session_.WaitForWindow(velmora->Pid(), kMainName);
    ASSERT_NE(main, 0u);
    Transmit(main);
    ASSERT_NE(engraver.WaitForEvent("hold "), "");
    const WindowId progress = session_.WaitForWindow(velmora->Pid(), kProgressName);
    ASSERT_NE(progress, 0u);

    // A notice: the hidden window takes the spool file and answers.
    Spool(Sample("nameplate.nc"));
    desktop::Child notify({VELMORA_JOB, "notify"}, home_.File("notify"));
    ExpectEndsWithoutAWindow(notify);
    EXPECT_EQ(notify.Output(), "1\n");
    // A second start with its own fields hands its job over and ends.
    Spool(Sample("ring.nc"));
    desktop::Child again({VELMORA_EXE, "ring TR 57 1 18.2"}, home_.File("again"));
    ExpectEndsWithoutAWindow(again);
    EXPECT_NE(again.Errors().find("handed over"), std::string::npos) << again.Errors();
    // Neither brought up a window or a question of the running Velmora.
    EXPECT_EQ(session_.VisibleWindows(velmora->Pid()), std::vector<WindowId>{progress});

    engraver.Command("release");
    ExpectMainWindowBack(main);
    session_.Screenshot("main-back-after-job", main);
    Transmit(main);
    ExpectMainWindowBack(main);
    Transmit(main);
    // The last job has gone and the list is empty: Velmora ends by itself.
    ExpectEndsAfterTheJob(*velmora, main);
    EXPECT_EQ(engraver.Quit(), 0);
    const std::string expected = kFlatView + Build(first, kFirstFlatPreset) + kFlatSelected +
                                 Build(second, kFirstFlatPreset) + kRingView +
                                 Build(third, kFirstRingPreset);
    const std::string received = Received();
    ExpectSameBytes(received, expected);
}

TEST_F(DesktopHandOver, AFileNamedToASecondStartIsListedInTheRunningWindow) {
    StoreModel(0);
    const std::string spooled = WriteFile("spooled.nc", TestData("plate.nc"));
    const std::string file = WriteFile("file.nc", Sample("nameplate.nc"));
    Spool(TestData("plate.nc"));
    EngraverProcess engraver({"--output", home_.File("received")});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("N/A FT1 50 0 0");
    const WindowId main = session_.WaitForWindow(velmora->Pid(), kMainName);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(desktop::WaitUntil([&] { return TopItemSelected(main); }));
    const QRect list = session_.ControlRect(main, kMain, kNcDataList);
    const QImage listBefore = session_.Grab().copy(list);

    desktop::Child second({VELMORA_EXE, file}, home_.File("second"));
    ExpectEndsWithoutAWindow(second);
    EXPECT_NE(second.Errors().find("handed over"), std::string::npos) << second.Errors();
    EXPECT_EQ(session_.VisibleWindows(velmora->Pid()), std::vector<WindowId>{main});
    // The file is the second item, selected and scrolled into view.
    EXPECT_TRUE(desktop::WaitUntil([&] { return session_.Grab().copy(list) != listBefore; }))
        << "the list shows no new item";
    EXPECT_TRUE(TopItemSelected(main));
    session_.Screenshot("main-file-handed-over", main);

    // "7. Transmit" sends the file's job; the spooled one follows.
    Transmit(main);
    ExpectMainWindowBack(main);
    Transmit(main);
    ExpectEndsAfterTheJob(*velmora, main);
    EXPECT_EQ(engraver.Quit(), 0);
    const std::string expected = kFlatView + kFlatSelected + Build(file, kFirstFlatPreset) +
                                 kFlatSelected + Build(spooled, kFirstFlatPreset);
    const std::string received = Received();
    ExpectSameBytes(received, expected);
}

} // namespace
