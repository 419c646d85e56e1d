// The tool-path picture as the operator waits for it, side by side in one
// run: the picture of 100,000 and 1,000,000 random long moves and of a
// 1,000,000-block hatch (800 x 600 pixels, the scene already read), the View
// dialog from opening to its picture painted (offscreen), one repaint for a
// highlighted line, one pan step, and the memory the open dialog holds.
//
//   velmora_bench_preview_picture [--jobs DIR] [benchmark flags]
//
// --jobs DIR writes the three jobs there as random-100k.nc, random-1m.nc and
// hatch-1m.nc, for bench/preview/pillow_path.py to draw the same paths.

#include "BenchJobs.h"
#include "nc/NcModalState.h"
#include "preview/PreviewImage.h"
#include "preview/PreviewScene.h"
#include "resources/DialogTemplates.h"
#include "ui/dialogs/ToolPathView.h"
#include "ui/dialogs/ViewNcDialog.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 800, kHeight = 600;

const std::string& Job(int which) {
    static std::map<int, std::string> jobs;
    auto it = jobs.find(which);
    if (it == jobs.end())
        it = jobs.emplace(which, which == 0   ? bench::RandomText(100000)
                                 : which == 1 ? bench::RandomText(1000000)
                                              : bench::HatchText(1000000))
                 .first;
    return it->second;
}

const char* JobName(int which) {
    return which == 0 ? "random-100k" : which == 1 ? "random-1m" : "hatch-1m";
}

const preview::PreviewScene& SceneOf(int which) {
    static std::map<int, preview::PreviewScene> scenes;
    auto it = scenes.find(which);
    if (it == scenes.end()) {
        nc::NcModalState() = nc::NcModal{};
        it = scenes.emplace(which, preview::BuildPreviewScene(bench::Flat(), Job(which), "120x100"))
                 .first;
    }
    return it->second;
}

// The whole picture of one job into an image, as View or "preview -o" draws it.
void Picture(benchmark::State& state) {
    const preview::PreviewScene& scene = SceneOf(static_cast<int>(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state)
        preview::PaintPreviewImage(image, scene);
    state.SetLabel(JobName(static_cast<int>(state.range(0))));
    state.counters["moves"] = static_cast<double>(scene.Moves.size());
}

// The bytes the process has taken from malloc and not given back.
double HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Opens View on one job, offscreen, and runs check while it is open.
template <class Check> void WithView(int which, Check check) {
    ui::ViewNcDialog dialog;
    dialog.NcText = Job(which);
    dialog.Settings = bench::Flat();
    dialog.SizeField = "120x100";
    nc::NcModalState() = nc::NcModal{};
    dialog.Create();
    dialog.show();
    check(dialog);
    dialog.DestroyWindow();
}

// Until the picture is painted whole, as the operator sees it.
void WaitPainted(ui::ToolPathView& picture) {
    picture.repaint();
    while (!picture.IsDrawn())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    picture.repaint();
}

// From "View" pressed to the picture painted: the dialog, its text and the
// picture (the job's text already in memory).
void ViewOpened(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    Job(which);
    for (auto _ : state) {
        WithView(which, [](ui::ViewNcDialog& dialog) { WaitPainted(*dialog.Preview()); });
    }
    state.SetLabel(JobName(which));
}

// One repaint after a line of the text is chosen, and one after a pan step
// (the last picture moved); with whole, until the moved view is painted.
void Repaint(benchmark::State& state, bool pan, bool whole = false) {
    const int which = static_cast<int>(state.range(0));
    WithView(which, [&](ui::ViewNcDialog& dialog) {
        ui::ToolPathView& picture = *dialog.Preview();
        WaitPainted(picture);
        int line = 100;
        for (auto _ : state) {
            if (pan)
                picture.PanBy(QPoint(line % 2 ? 5 : -5, 0));
            else
                picture.HighlightLine(line);
            ++line;
            picture.repaint();
            if (whole)
                WaitPainted(picture);
        }
    });
    state.SetLabel(JobName(which));
}
void Highlight(benchmark::State& state) { Repaint(state, false); }
void Pan(benchmark::State& state) { Repaint(state, true); }
void PanPainted(benchmark::State& state) { Repaint(state, true, true); }

// The memory View holds while open, against the job's size: the heap it
// holds (view_MB) and the growth of the resident set (rss_MB, which is
// smaller when earlier rows left freed memory to the process).
void Memory(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const std::string& text = Job(which);
    for (auto _ : state) {
        const long before = ResidentBytes();
        const double heap = HeapBytes();
        WithView(which, [&](ui::ViewNcDialog& dialog) {
            WaitPainted(*dialog.Preview());
            state.counters["view_MB"] = (HeapBytes() - heap) / 1e6;
            state.counters["rss_MB"] = static_cast<double>(ResidentBytes() - before) / 1e6;
        });
    }
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.SetLabel(JobName(which));
}

void WriteJobs(const std::string& folder) {
    for (int which = 0; which < 3; ++which)
        std::ofstream(folder + "/" + JobName(which) + ".nc", std::ios::binary) << Job(which);
}

} // namespace

BENCHMARK(Memory)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Picture)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ViewOpened)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Highlight)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Pan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PanPainted)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::ui::SetDialogTemplates(resources::DialogTemplates());
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--jobs") == 0) {
            WriteJobs(argv[i + 1]);
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
