// Speed of the tool-path picture for a job of 1,000,000 blocks: the picture's
// geometry from the interpreter (once, when the View dialog opens), and the
// path simplified for a view of the whole job, and for views zoomed in.
#include "nc/NcModalState.h"
#include "preview/PreviewScene.h"
#include "preview/PreviewView.h"
#include "preview/SimplifiedPath.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int kBlocks = 1000000;

// A 120 x 60 mm photo-engraving raster: rows 0.06 mm apart, each cut in
// 0.05 mm steps with a rapid back to the row's start, most steps far below a
// pixel of the whole view.
const std::string& RasterText() {
    static const std::string text = [] {
        std::string t;
        t.reserve(24 * kBlocks);
        t += "G21\r\nG90\r\nG00 X0 Y0 Z1\r\nG01 Z-0.1 F300\r\n";
        char line[64];
        int blocks = 0;
        for (int row = 0; blocks < kBlocks; ++row) {
            const double y = row * 0.06;
            for (int step = 0; step <= 2400 && blocks < kBlocks; ++step, ++blocks) {
                const int n = std::snprintf(line, sizeof line, "G01 X%.2f Y%.2f\r\n", step * 0.05,
                                            y + ((step * 7 + row) % 5) * 0.01);
                t.append(line, static_cast<std::size_t>(n));
            }
            const int n = std::snprintf(line, sizeof line, "G00 X0 Y%.2f\r\n", y + 0.06);
            t.append(line, static_cast<std::size_t>(n));
        }
        t += "G00 Z1\r\nM30\r\n";
        return t;
    }();
    return text;
}

job::JobSettings Flat() {
    job::JobSettings s;
    s.ModelIndex = 0;
    s.ViseIndex = 0;
    s.MeasureIndex = 2;
    s.FeedRateText = "10mm/s";
    return s;
}

const preview::PreviewScene& Scene() {
    static const preview::PreviewScene scene = [] {
        nc::NcModalState() = nc::NcModal{};
        return preview::BuildPreviewScene(Flat(), RasterText(), "120x60");
    }();
    return scene;
}

// The millimetres per pixel of the whole job in an 800 x 600 pane.
double FittedTolerance() {
    preview::PreviewView view;
    view.SetViewport(800, 600);
    view.Fit(Scene().Bounds());
    return view.MillimetresPerPixel();
}

void BuildScene(benchmark::State& state) {
    const std::string& text = RasterText();
    for (auto _ : state) {
        nc::NcModalState() = nc::NcModal{};
        preview::PreviewScene scene = preview::BuildPreviewScene(Flat(), text, "120x60");
        benchmark::DoNotOptimize(scene.Moves.data());
        state.counters["moves"] = static_cast<double>(scene.Moves.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Zoom 0 is the whole job; each step zooms in four times.
void Simplify(benchmark::State& state) {
    const preview::PreviewScene& scene = Scene();
    double tolerance = FittedTolerance();
    for (int i = 0; i < state.range(0); ++i)
        tolerance /= 4;
    std::size_t vertices = 0;
    for (auto _ : state) {
        preview::SimplifiedPath path(scene.Moves, tolerance, scene.XScale());
        vertices = path.Vertices().size();
        benchmark::DoNotOptimize(path.Vertices().data());
    }
    state.counters["moves"] = static_cast<double>(scene.Moves.size());
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["tolerance_mm"] = tolerance;
}

} // namespace

BENCHMARK(BuildScene)->Unit(benchmark::kMillisecond);
BENCHMARK(Simplify)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
