// Whole jobs on a real display, as an operator runs them: the first start,
// a flat and a ring job through "7. Transmit", and cancelling a job that the
// machine holds. Velmora is driven only by clicks and keys; the virtual
// engraver is the machine and must receive exactly what velmora-job builds.

#include "DesktopFixture.h"
#include "support/SameBytes.h"

namespace {

using desktop::WindowId;

// Controls of the main window (template 102) and the progress window (408).
constexpr int kPortList = 1001;
constexpr int kCloseGlyph = 2;
constexpr int kProgressBar = 1181;
// What may still reach the machine after a cancel while it holds the line:
// the 48 bytes the port keeps ahead of the line, and the engraver's 64-byte
// line FIFO.
constexpr long kAfterCancel = 48 + 64;

TEST_F(DesktopTest, FirstStartAsksForTheModelAndListsTheEngraverOnceZk9IsChosen) {
    const std::string nc = Spool(TestData("plate.nc"));
    EngraverProcess engraver({"--output", home_.File("received")});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("N/A FT1 50 0 0");

    const WindowId main = session_.WaitForWindow(velmora->Pid(), kMainName);
    ASSERT_NE(main, 0u);
    // Without a stored model the port list stays empty and the window asks.
    const WindowId prompt = WaitForBox(velmora->Pid());
    // The first item's upper part, left of the scroll bar.
    const QRect ports = session_.ControlRect(main, kMain, kPortList);
    const QRect firstItem(ports.left() + 4, ports.top() + 10, ports.width() - 30, 1);
    EXPECT_EQ(
        desktop::FilledShare(session_.Grab(), firstItem.y(), firstItem.left(), firstItem.right()),
        0.0)
        << "a port is listed before a model is chosen";
    session_.Screenshot("first-start-model-prompt", main);
    session_.Key("Return");
    ASSERT_TRUE(WaitUntilGone(prompt));
    // The model list has dropped down: the first entry is ZK-9.
    session_.Key("Home Return");
    ASSERT_TRUE(desktop::WaitUntil([&] { return ProfileValue("MachineType") == "0"; }));
    // The engraver's port is listed and selected (its item in the
    // selection colour).
    EXPECT_TRUE(desktop::WaitUntil([&] {
        return desktop::FilledShare(session_.Grab(), firstItem.y(), firstItem.left(),
                                    firstItem.right()) > 0.5;
    })) << "the engraver's port never appeared";
    session_.Screenshot("first-start-port-listed", main);

    session_.ClickControl(main, kMain, kTransmit);
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
    ExpectSameBytes(Received(), Build(nc, kFirstFlatPreset));
}

struct JobCase {
    const char* Name;
    const char* Fields;
    const char* Sample;      // in samples/
    const char* Picture;     // of the main window with the job
    std::string ViseCommand; // with its zero byte
    std::vector<std::string> BuildOptions;
    double ShareWhileHeld; // of the progress bar, at least
};

void PrintTo(const JobCase& c, std::ostream* out) { *out << c.Name; }

class DesktopJob : public DesktopTest, public testing::WithParamInterface<JobCase> {};

TEST_P(DesktopJob, TransmitHidesTheWindowShowsTheShareSentAndTheMachineGetsTheJobExactly) {
    const JobCase& c = GetParam();
    StoreModel(0);
    const std::string nc = Spool(Sample(c.Sample));
    // The machine holds the line part way, so the running job can be
    // looked at for as long as it takes.
    const std::string holdAt = std::to_string(Sample(c.Sample).size() / 2 + 300);
    EngraverProcess engraver({"--output", home_.File("received"), "--hold-after", holdAt});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora(c.Fields);
    const WindowId main = session_.WaitForWindow(velmora->Pid(), kMainName);
    ASSERT_NE(main, 0u);
    session_.Screenshot(c.Picture, main);

    session_.ClickControl(main, kMain, kTransmit);
    ASSERT_NE(engraver.WaitForEvent("hold "), "");
    const WindowId progress = session_.WaitForWindow(velmora->Pid(), kProgressName);
    ASSERT_NE(progress, 0u) << "no progress window";
    EXPECT_FALSE(session_.IsViewable(main)) << "the main window stays mapped during the job";
    const QRect bar = session_.ControlRect(progress, kProgress, kProgressBar);
    const QRect barRect(bar.left() + 3, bar.center().y(), bar.width() - 6, 1);
    EXPECT_TRUE(desktop::WaitUntil([&] {
        return desktop::FilledShare(session_.Grab(), barRect.y(), barRect.left(),
                                    barRect.right()) >= c.ShareWhileHeld;
    })) << "the bar never showed the share sent";
    session_.Screenshot(std::string("progress-408-") + c.Name, progress);

    engraver.Command("release");
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
    // The job's vise, told to the machine as the job was chosen, then the job.
    const std::string expected = c.ViseCommand + Build(nc, c.BuildOptions);
    const std::string received = Received();
    ExpectSameBytes(received, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Jobs, DesktopJob,
    testing::Values(
        // 35 kB: three chunks, the first reported before the hold.
        JobCase{"flat", "60x20 FT1 60 0 0", "nameplate.nc", "main-flat-job", kFlatView,
                kFirstFlatPreset, 0.35},
        // The first rotary preset on the rotary vise; one chunk, 0 % while held.
        JobCase{"ring", "ring TR 57 1 18.2", "ring.nc", "main-ring-job", kRingView,
                kFirstRingPreset, 0.0}),
    [](const testing::TestParamInfo<JobCase>& info) { return std::string(info.param.Name); });
// clang-format on

struct CancelCase {
    const char* Name;
    bool UseEscape; // else the close button
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.Name; }

class DesktopCancel : public DesktopTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(DesktopCancel, WhileTheMachineHoldsTheLineAsksToStopItAndSendsNothingMore) {
    StoreModel(0);
    const std::string nc = Spool(Sample("nameplate.nc"));
    EngraverProcess engraver({"--output", home_.File("received"), "--hold-after", "20000"});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("60x20 FT1 60 0 0");
    const WindowId main = session_.WaitForWindow(velmora->Pid(), kMainName);
    ASSERT_NE(main, 0u);
    session_.ClickControl(main, kMain, kTransmit);
    ASSERT_NE(engraver.WaitForEvent("hold "), "");
    const WindowId progress = session_.WaitForWindow(velmora->Pid(), kProgressName);
    ASSERT_NE(progress, 0u);

    const long atCancel = Received(engraver);
    if (GetParam().UseEscape) {
        ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == progress; }))
            << "the progress window never had the focus";
        session_.Key("Escape");
    } else {
        session_.ClickControl(progress, kProgress, kCloseGlyph);
    }
    const WindowId question = WaitForBox(velmora->Pid());
    session_.Screenshot(std::string("progress-cancel-question-") + GetParam().Name, question);
    session_.Key("alt+y");
    ASSERT_TRUE(WaitUntilGone(question));
    // The line is held: the operator is asked to stop the machine first.
    const WindowId stop = WaitForBox(velmora->Pid());
    session_.Screenshot(std::string("progress-stop-engraver-") + GetParam().Name, stop);
    session_.Key("Return");
    ASSERT_TRUE(WaitUntilGone(stop));
    engraver.Command("release");
    ASSERT_NE(engraver.WaitForEvent("release "), "");
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
    // Once the machine lets the line go, nothing of the chunk that was being
    // written when the cancel came follows: only what the port had already
    // handed to the device.
    const std::string received = Received();
    const long size = static_cast<long>(received.size());
    EXPECT_LE(size - atCancel, kAfterCancel)
        << size << " bytes received, " << atCancel << " when the cancel was pressed";
    // What came is the start of the job, unchanged.
    const std::string job = kFlatView + Build(nc, kFirstFlatPreset);
    EXPECT_LT(received.size(), job.size());
    EXPECT_TRUE(received == job.substr(0, received.size()));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ways, DesktopCancel,
                         testing::Values(CancelCase{"CloseButton", false},
                                         CancelCase{"Escape", true}),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.Name);
                         });
// clang-format on

} // namespace
