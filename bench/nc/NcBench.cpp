// Speed of job building on a large NC text: about 1,000,000 G01 blocks mixed
// with machine commands (about 25 MB), against a plain pass over the same
// bytes that counts line feeds.
#include "job/BuildJob.h"
#include "nc/NcAnalyzer.h"
#include "nc/NcModalState.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Loop count of LargeText; CamStyleText runs to half of it, counting its arcs too.
constexpr int kMoves = 1000000;

// The same pseudo-random sequence for every text, so that runs compare.
struct Coordinates {
    std::uint32_t seed = 12345;
    std::uint32_t operator()() {
        // Unsigned arithmetic wraps at 2^32, which serves as the generator's modulus.
        seed = seed * 1664525u + 1013904223u;
        // With a power-of-two modulus the low bits repeat after short periods, so they are
        // dropped; results run from 0 to 16777215.
        return seed >> 8;
    }
};

// Built on the first call and kept for the process, so callers fetch it before their timed loop
// and its cost stays out of the figures.
const std::string& LargeText() {
    static const std::string text = [] {
        std::string t;
        t.reserve(26 * 1000 * 1000);
        t += "G21\r\nG00 X0 Y0 Z2\r\nG01 Z-0.1 F300\r\n";
        Coordinates next;
        char line[64];
        for (int i = 0; i < kMoves; ++i) {
            // X runs from 0 to 149.9999 and Y from -10 to 49.9999, in steps of 0.0001.
            double x = (next() % 1500000) / 10000.0;
            double y = (next() % 600000) / 10000.0 - 10.0;
            int n;
            if (i % 10 == 0)
                n = std::snprintf(line, sizeof line, "G01 X%.4f Y%.4f F600\r\n", x, y);
            else
                n = std::snprintf(line, sizeof line, "G01 X%.4f Y%.4f\r\n", x, y);
            t.append(line, static_cast<std::size_t>(n));
            // One command per 100 moves, the two kinds taking turns: i = 50 appends !VS, i = 150
            // appends !ZZ, i = 250 !VS again.
            if (i % 100 == 50)
                t += (i % 200 == 50) ? "!VS10;\r\n" : "!ZZ75.5,20.25,100;\r\n";
        }
        t += "G00 Z2\r\nM30\r\n%\r\n";
        return t;
    }();
    return text;
}

// Moves as CAM programs for other controllers write them: "%" markers,
// comments in ( ), one-digit codes, N numbers and half circles by R. Half as
// many as the large text, since each arc records its extreme points too.
const std::string& CamStyleText() {
    static const std::string text = [] {
        std::string t;
        t.reserve(18 * 1000 * 1000);
        t += "%\r\n(made in the shape of a CAM post-processor)\r\nG21 G90 G17\r\nG0 Z2\r\n";
        Coordinates next;
        char line[96];
        for (int i = 0; i < kMoves / 2; ++i) {
            double x = (next() % 1500000) / 10000.0;
            double y = (next() % 600000) / 10000.0 - 10.0;
            int n;
            if (i % 10 == 0)
                n = std::snprintf(line, sizeof line, "N%d G1 X%.4f Y%.4f F600 (pass %d)\r\n", i, x,
                                  y, i / 10);
            else
                n = std::snprintf(line, sizeof line, "N%d G1 X%.4f Y%.4f\r\n", i, x, y);
            t.append(line, static_cast<std::size_t>(n));
            if (i % 10 == 4) { // a half circle of radius 2 from where this move ends
                // The end lies 4 from the start, twice the radius, hence a half circle. ++i gives
                // the arc its own N number and uses up one turn of the loop: after N4 comes the
                // arc N5, then the loop goes on with N6.
                n = std::snprintf(line, sizeof line, "N%d G2 X%.4f Y%.4f R2\r\n", ++i, x + 4, y);
                t.append(line, static_cast<std::size_t>(n));
            }
        }
        t += "G0 Z2\r\nM2\r\n%\r\n";
        return t;
    }();
    return text;
}

void CountLineFeeds(benchmark::State& state) {
    const std::string& text = LargeText();
    for (auto _ : state) {
        std::size_t lines = 0;
        for (char c : text)
            lines += c == '\n';
        // Keeps the compiler from dropping the count, and the loop with it, as unused.
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Times whole BuildJob calls over one text; the default text is fetched at the call, before timing
// starts. The result is destroyed inside the loop, so freeing it is timed too.
void Build(benchmark::State& state, const job::JobSettings& settings,
           const std::string& text = LargeText()) {
    std::size_t length = 0;
    for (auto _ : state) {
        // The modal state lives outside the job, so each iteration resets it; otherwise a run
        // would begin with what the previous one left.
        nc::NcModalState() = nc::NcModal{};
        job::BuildResult result = job::BuildJob(settings, text.data(), text.size());
        if (!result.Ok) {
            // A failed build is reported as an error of this benchmark, and the loop must then be
            // left.
            state.SkipWithError(result.Error.c_str());
            break;
        }
        length = result.Text.size();
        benchmark::DoNotOptimize(result.Text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["job_bytes"] = static_cast<double>(length);
}

// Shared by the flat and CAM-style benchmarks, so that these differ only in their text.
job::JobSettings FlatSettings() {
    job::JobSettings s;
    s.ModelIndex = 0;
    s.ViseIndex = 0;
    s.MeasureIndex = 2;
    s.MethodIndex = 1;
    s.FeedRateText = "20mm/s";
    return s;
}

void BuildJobFlat(benchmark::State& state) { Build(state, FlatSettings()); }

void BuildJobCamStyle(benchmark::State& state) { Build(state, FlatSettings(), CamStyleText()); }

// Runs over the same text as BuildJobFlat, so a difference in time comes from the settings.
void BuildJobRotary(benchmark::State& state) {
    job::JobSettings s;
    s.ModelIndex = 0;
    s.ViseIndex = 2;
    s.MeasureIndex = 0;
    s.MethodIndex = 0;
    s.FeedRateText = "20mm/s";
    s.RingSize = 160;
    s.RingDiameter = 51;
    Build(state, s);
}

// The stages on their own, to see where the time goes.
void LoadAndInterpret(benchmark::State& state) {
    const std::string& text = LargeText();
    for (auto _ : state) {
        nc::NcModalState() = nc::NcModal{};
        // A fresh analyzer per iteration, so its set-up and release count as part of the load.
        nc::NcAnalyzer analyzer;
        analyzer.LoadText(text.data(), text.size());
        benchmark::DoNotOptimize(analyzer.PointCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ScanOnly(benchmark::State& state) {
    const std::string& text = LargeText();
    nc::NcModalState() = nc::NcModal{};
    nc::NcAnalyzer analyzer;
    // Loaded once, outside the loop: only the walk over the blocks is timed.
    analyzer.LoadText(text.data(), text.size());
    for (auto _ : state) {
        // Each pass has to rewind, since the one before it read to the end.
        analyzer.SetPosition(0);
        nc::NcBlock block;
        std::size_t blocks = 0;
        // A block without words ends the pass and is not counted.
        for (analyzer.ReadBlock(block); block.WordCount != 0; analyzer.ReadBlock(block))
            ++blocks;
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(CountLineFeeds)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAndInterpret)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildJobFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildJobRotary)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildJobCamStyle)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main(), so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
