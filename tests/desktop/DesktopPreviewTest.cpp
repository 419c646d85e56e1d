// What the operator sees of a job on a real display before and while it
// runs: the View dialog's tool-path picture, its zoom and "Fit", and the
// time left on the progress window during a paced job.

#include "DesktopFixture.h"
#include "support/SameBytes.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace {

using desktop::WindowId;

constexpr int kView = 1013;
constexpr int kViewNc = 140;
constexpr int kViewClose = 2;
constexpr int kPreview = 1026;
constexpr int kFit = 1027;
constexpr int kStatusLine = 1372;
constexpr char kViewName[] = "^View NC Data$";
// The first seconds of a job show no time left.
constexpr auto kSettle = std::chrono::seconds(5);

// The pixels of the picture that differ from its background (its corner).
int Drawn(const QImage& picture) {
    const QColor background = picture.pixelColor(2, 2);
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) != background)
                ++drawn;
    return drawn;
}

// The processor time a process has used so far, its threads' and the
// system's on its behalf; nullopt when it cannot be read.
std::optional<std::chrono::milliseconds> ProcessorTime(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return std::nullopt;
    // After the name in parentheses: the state (field 3) ... utime (14), stime (15).
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    long long ticks[2] = {-1, -1};
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14)
            ticks[number - 14] = std::stoll(field);
    if (ticks[0] < 0 || ticks[1] < 0)
        return std::nullopt;
    return std::chrono::milliseconds((ticks[0] + ticks[1]) * 1000 / sysconf(_SC_CLK_TCK));
}

struct ViewCase {
    const char* Name;
    const char* Fields;
    const char* Sample; // in samples/
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.Name; }

class DesktopView : public DesktopTest, public testing::WithParamInterface<ViewCase> {
protected:
    // The picture inside the preview's frame.
    QImage Picture(WindowId dialog) {
        return session_.Grab().copy(
            session_.ControlRect(dialog, kViewNc, kPreview).adjusted(2, 2, -2, -2));
    }
    WindowId OpenView(pid_t pid, WindowId main) {
        session_.ClickControl(main, kMain, kView);
        const WindowId dialog = session_.WaitForWindow(pid, kViewName);
        EXPECT_NE(dialog, 0u) << "no View dialog";
        EXPECT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == dialog; }));
        return dialog;
    }
};

TEST_P(DesktopView, ShowsTheToolPathWhichZoomsAndFitsAndEscapeOrCloseEndsIt) {
    const ViewCase& c = GetParam();
    StoreModel(0);
    Spool(Sample(c.Sample));
    EngraverProcess engraver({});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora(c.Fields);
    const WindowId main = FocusedMainWindow(*velmora);
    ASSERT_NE(main, 0u);

    const WindowId dialog = OpenView(velmora->Pid(), main);
    ASSERT_NE(dialog, 0u);
    // The tool path is drawn: far more than the frame of an empty picture.
    QImage whole;
    ASSERT_TRUE(desktop::WaitUntil([&] {
        whole = Picture(dialog);
        return Drawn(whole) > whole.width() * whole.height() / 50;
    })) << "no tool path in the picture";
    session_.Screenshot(std::string("view-nc-140-") + c.Name, dialog);

    // The wheel over the picture zooms in; "Fit" shows the whole job again.
    const QRect preview = session_.ControlRect(dialog, kViewNc, kPreview);
    session_.Click(preview.center(), 4);
    session_.Click(preview.center(), 4);
    ASSERT_TRUE(desktop::WaitUntil([&] { return Picture(dialog) != whole; }))
        << "the wheel did not zoom";
    session_.Screenshot(std::string("view-nc-140-zoomed-") + c.Name, dialog);
    session_.ClickControl(dialog, kViewNc, kFit);
    EXPECT_TRUE(desktop::WaitUntil([&] { return Picture(dialog) == whole; }))
        << "Fit did not show the whole job again";

    session_.Key("Escape");
    ASSERT_TRUE(WaitUntilGone(dialog));
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));
    const WindowId again = OpenView(velmora->Pid(), main);
    ASSERT_NE(again, 0u);
    session_.ClickControl(again, kViewNc, kViewClose);
    ASSERT_TRUE(WaitUntilGone(again));
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));
    CloseDroppingTheJobs(velmora->Pid());
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Jobs, DesktopView,
                         testing::Values(ViewCase{"flat", "60x20 FT1 60 0 0", "nameplate.nc"},
                                         ViewCase{"ring", "ring TR 57 1 18.2", "ring.nc"}),
                         [](const testing::TestParamInfo<ViewCase>& info) {
                             return std::string(info.param.Name);
                         });
// clang-format on

// A job of long moves from one random point of a 100 x 100 mm square to the
// next, each crossing much of the picture.
std::string RandomMoves(int moves) {
    std::string text = "G21\r\nG90\r\nG00 X0 Y0 Z1\r\nG01 Z-0.1 F300\r\n";
    unsigned state = 28;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % 100000 / 1000.0;
    };
    for (int i = 0; i < moves; ++i) {
        const double x = next(), y = next();
        text += "G01 X" + std::to_string(x) + " Y" + std::to_string(y) + "\r\n";
    }
    return text + "G00 Z1\r\nM30\r\n";
}

class DesktopViewSize : public DesktopView {
protected:
    // The picture's frame in a View dialog that had its template's size at
    // the start (frame, on the screen) and grew to its size now.
    QRect PictureFrame(WindowId dialog, const QRect& start, const QRect& frame) {
        const QRect now = session_.Geometry(dialog);
        const QSize grown = now.size() - start.size();
        return frame.translated(now.topLeft() - start.topLeft())
            .adjusted(0, 0, grown.width(), grown.height());
    }
};

// Painting this job may cost Velmora at most 2 s of its own processor time.
// Processor time, not time on the clock: on a loaded machine (every test and
// other builds beside it) the program and the screen grabs that look at the
// picture wait for the processor, which says nothing of the painting. The
// clock time is recorded beside it; the wait for the picture has the safety
// limit of every wait, so a slow machine never makes the test hang.
TEST_F(DesktopViewSize, AJobOf100000LongMovesIsPaintedWithinTwoSeconds) {
    StoreModel(0);
    Spool(RandomMoves(100000));
    EngraverProcess engraver({});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("100x100 FT1 60 0 0");
    const WindowId main = FocusedMainWindow(*velmora);
    ASSERT_NE(main, 0u);
    // From the click on "View": the dialog is made, the path built and painted.
    const std::optional<std::chrono::milliseconds> cpuBefore = ProcessorTime(velmora->Pid());
    ASSERT_TRUE(cpuBefore) << "the program's processor time cannot be read";
    const auto clicked = std::chrono::steady_clock::now();
    const WindowId dialog = OpenView(velmora->Pid(), main);
    ASSERT_NE(dialog, 0u);
    // Dense long moves cover much of the frame once they are painted.
    ASSERT_TRUE(desktop::WaitUntil([&] {
        const QImage picture = Picture(dialog);
        return Drawn(picture) > picture.width() * picture.height() / 4;
    })) << "the picture was never painted";
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - clicked);
    const std::optional<std::chrono::milliseconds> cpuAfter = ProcessorTime(velmora->Pid());
    ASSERT_TRUE(cpuAfter);
    const std::chrono::milliseconds cpu = *cpuAfter - *cpuBefore;
    RecordProperty("painted_ms", static_cast<int>(wall.count()));
    RecordProperty("painted_cpu_ms", static_cast<int>(cpu.count()));
    // A build under the sanitizers is many times slower by design: there the
    // figures are recorded, and the limit is the release build's.
    bool sanitized = false;
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
    sanitized = true;
#endif
#endif
    if (!sanitized) {
        EXPECT_LT(cpu, std::chrono::seconds(2))
            << "painting took " << cpu.count() << " ms of processor time (" << wall.count()
            << " ms on the clock)";
    }
    session_.Key("Escape");
    ASSERT_TRUE(WaitUntilGone(dialog));
    ASSERT_NO_FATAL_FAILURE(CloseDroppingTheJobs(velmora->Pid()));
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
}

TEST_F(DesktopViewSize, TheDialogCanBeMaximizedAndResizedAndKeepsItsSize) {
    StoreModel(0);
    Spool(Sample("nameplate.nc"));
    EngraverProcess engraver({});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("60x20 FT1 60 0 0");
    const WindowId main = FocusedMainWindow(*velmora);
    ASSERT_NE(main, 0u);
    const WindowId dialog = OpenView(velmora->Pid(), main);
    ASSERT_NE(dialog, 0u);
    EXPECT_NE(session_.Property(dialog, "_NET_WM_ALLOWED_ACTIONS").find("MAXIMIZE"),
              std::string::npos)
        << "the window manager offers no maximize";
    // Its maximize button maximizes it (which also shows where that button is
    // for the windows that have none to offer), and a second click restores it.
    session_.Click(session_.MaximizeButton(dialog));
    EXPECT_TRUE(desktop::WaitUntil([&] {
        return session_.Property(dialog, "_NET_WM_STATE").find("MAXIMIZED_HORZ") !=
               std::string::npos;
    })) << "the maximize button did not maximize";
    session_.Click(session_.MaximizeButton(dialog));
    EXPECT_TRUE(desktop::WaitUntil([&] {
        return session_.Property(dialog, "_NET_WM_STATE").find("MAXIMIZED") == std::string::npos;
    })) << "a second click did not restore the dialog";
    // Grown by the window manager, the picture takes the room: drawn near
    // the bottom right corner of the grown frame.
    const QRect start = session_.Geometry(dialog);
    const QRect frame = session_.ControlRect(dialog, kViewNc, kPreview);
    const QSize grown(1200, 640);
    session_.Tool({"xdotool", "windowsize", std::to_string(dialog), std::to_string(grown.width()),
                   std::to_string(grown.height())});
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.Geometry(dialog).size() == grown; }))
        << "the dialog did not grow";
    EXPECT_TRUE(desktop::WaitUntil([&] {
        const QImage picture =
            session_.Grab().copy(PictureFrame(dialog, start, frame).adjusted(2, 2, -2, -2));
        const QImage corner = picture.copy(picture.width() * 3 / 4, picture.height() / 2,
                                           picture.width() / 4, picture.height() / 4);
        return Drawn(corner) > corner.width() * corner.height() / 50;
    })) << "the picture did not take the room";
    session_.Screenshot("view-nc-140-grown", dialog);
    session_.Key("Escape");
    ASSERT_TRUE(WaitUntilGone(dialog));
    // Opened again, it has the size it was given.
    const WindowId again = OpenView(velmora->Pid(), main);
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(desktop::WaitUntil([&] { return session_.Geometry(again).size() == grown; }))
        << "the size was not kept";
    session_.Key("Escape");
    ASSERT_TRUE(WaitUntilGone(again));
    CloseDroppingTheJobs(velmora->Pid());
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
}

TEST_F(DesktopTest, ThePacedJobsProgressWindowShowsTheTimeLeftOnceItHasRunAWhile) {
    StoreModel(0);
    const std::string nc = Spool(Sample("nameplate.nc"));
    // The machine works 4000 bytes a second off its buffer and paces the
    // line with XOFF and XON; six seconds into the job (of 29,770 bytes) it
    // holds the line, so the job is still running when the test looks,
    // whatever the load.
    EngraverProcess engraver(
        {"--output", home_.File("received"), "--process-rate", "4000", "--hold-after", "24000"});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    auto velmora = StartVelmora("60x20 FT1 60 0 0");
    const WindowId main = session_.WaitForWindow(velmora->Pid(), kMainName);
    ASSERT_NE(main, 0u);
    const auto pressed = std::chrono::steady_clock::now();
    session_.ClickControl(main, kMain, kTransmit);
    const WindowId progress = session_.WaitForWindow(velmora->Pid(), kProgressName);
    ASSERT_NE(progress, 0u);
    // Right of the status line's own text ("37% Transmitted.").
    const QRect status = session_.ControlRect(progress, kProgress, kStatusLine);
    const QRect right(status.left() + status.width() * 11 / 20, status.top(),
                      status.width() * 9 / 20, status.height());
    // Looked at well before the job can have run five seconds (a loaded
    // machine that took longer to get here leaves this look out).
    const double blankAtFirst = desktop::InkShare(session_.Grab(), right);
    if (std::chrono::steady_clock::now() - pressed < kSettle - std::chrono::seconds(1)) {
        EXPECT_EQ(blankAtFirst, 0.0) << "a time left shown before the job has run a while";
    }

    ASSERT_TRUE(desktop::WaitUntil([&] {
        return desktop::InkShare(session_.Grab(), right) > 0.02;
    })) << "the time left never showed";
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, kSettle);
    session_.Screenshot("progress-408-time-left", progress);

    ASSERT_NE(engraver.WaitForEvent("hold "), "");
    engraver.Command("release");
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
    EXPECT_EQ(engraver.Quit(), 0);
    ExpectSameBytes(Received(), kFlatView + Build(nc, kFirstFlatPreset));
}

} // namespace
