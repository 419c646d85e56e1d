// Speed of the tool-path picture for a job of 1,000,000 blocks: the picture's
// geometry from the interpreter (once, when the View dialog opens), and the
// path simplified for a view of the whole job, and for views zoomed in.
#include "BenchJobs.h"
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
    static const std::string text = bench::HatchText(kBlocks);
    return text;
}

const preview::PreviewScene& Scene() {
    static const preview::PreviewScene scene = [] {
        nc::NcModalState() = nc::NcModal{};
        return preview::BuildPreviewScene(bench::Flat(), RasterText(), "120x60");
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
        preview::PreviewScene scene = preview::BuildPreviewScene(bench::Flat(), text, "120x60");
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
