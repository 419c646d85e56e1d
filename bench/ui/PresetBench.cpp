// Velmora with many presets: from start to a job on the machine, choosing a
// preset, choosing NC data (which refills the list for its family), and the
// reads underneath. Every read still sees the file as it is now; the parse of
// an unchanged file is reused.
//
//   velmora_bench_ui_presets [benchmark flags]
//
// BM_StartToJobSent runs the real program: a virtual engraver declares its
// port, velmora starts with a flat job in its spool file and the presets in
// its settings folder, "7. Transmit" is pressed as soon as the window runs
// and the vise command of the NC data has gone, and the time is taken from
// the start of the process until it has ended, the job sent (a 20-byte job
// takes about 2 ms on the line).

#include "EngraverProcess.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"

#include "job/JobFields.h"
#include "platform/MessageBox.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/UiApplication.h"
#include "resources/DialogTemplates.h"
#include "settings/PresetStore.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"

#include <QApplication>
#include <QListWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Before the port table's first discovery (static initialisation): folders
// of our own, so nothing of the user's is read or written.
struct BenchHome {
    BenchHome() {
        std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            Path = pattern;
            setenv("VELMORA_HOME", (Path + "/home").c_str(), 1);
            setenv("VELMORA_SPOOL_DIR", (Path + "/spool").c_str(), 1);
            fs::create_directories(Path + "/home");
            fs::create_directories(Path + "/spool");
            fs::create_directories(Path + "/runtime");
            fs::permissions(Path + "/runtime", fs::perms::owner_all);
            setenv("XDG_RUNTIME_DIR", (Path + "/runtime").c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
    }
    ~BenchHome() {
        std::error_code ignored;
        fs::remove_all(Path, ignored);
    }
    std::string Path;
};
__attribute__((init_priority(101))) BenchHome theHome;

constexpr char kFlatJob[] = "^20x10 FT1 50 0 0\r\nG01X5Y3\r\nG01X0Y0\r\n";

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// n presets of the flat family as an older installation leaves them (CR LF),
// named so that all of them fit the section list ("M0001" ...).
void WritePresets(const std::string& folder, int n) {
    std::string text;
    char name[16];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(name, sizeof name, "M%04d", i);
        text += std::string("[") + name + "]\r\nType=0\r\nSpeed=" + std::to_string(1 + i % 32) +
                "\r\nMeasure=2\r\nVise=0\r\nSpindle=" + std::to_string(i % 2) + "\r\nCoolant=1\r\n";
    }
    WriteFile(folder + "/material.ini", text);
}

std::string PresetsFolder(int n) {
    std::string folder = theHome.Path + "/presets-" + std::to_string(n);
    if (!fs::exists(folder)) {
        fs::create_directories(folder);
        WritePresets(folder, n);
        WriteFile(folder + "/velmora.INI", "[Velmora]\r\nMachineType=0\r\n");
    }
    return folder;
}

void BM_StartToJobSent(benchmark::State& state) {
    const int presets = static_cast<int>(state.range(0));
    const std::string home = theHome.Path + "/start-" + std::to_string(presets);
    const std::string spool = theHome.Path + "/start-spool";
    fs::create_directories(home);
    fs::create_directories(spool);
    if (presets > 0)
        WritePresets(home, presets);
    WriteFile(home + "/velmora.INI", "[Velmora]\r\nMachineType=0\r\n");
    const std::string oldHome = std::getenv("VELMORA_HOME");
    setenv("VELMORA_HOME", home.c_str(), 1);
    for (auto _ : state) {
        WriteFile(spool + "/ncdata.dat", kFlatJob);
        EngraverProcess engraver({"--summary", home + "/summary.txt"});
        if (engraver.WaitForEvent("ready").empty()) {
            state.SkipWithError("the virtual engraver did not start");
            break;
        }
        ScopedEnv spoolDir("VELMORA_SPOOL_DIR", spool);
        ScopedEnv actions("VELMORA_TEST_ACTIONS", "wait-idle press:1014");
        ChildOptions quiet;
        quiet.Output = ChildStream::Null;
        quiet.Errors = ChildStream::Null;
        const auto start = std::chrono::steady_clock::now();
        ChildProcess velmora({VELMORA_EXE, "20x10 FT1 50 0 0"}, quiet);
        const int status = velmora.Wait();
        const auto end = std::chrono::steady_clock::now();
        engraver.Quit();
        auto summary = EngraverProcess::ReadSummary(home + "/summary.txt");
        if (status != 0 || std::atol(summary["bytes"].c_str()) <= 0) {
            state.SkipWithError("the job did not reach the engraver");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    setenv("VELMORA_HOME", oldHome.c_str(), 1);
    state.counters["presets"] = presets;
}
BENCHMARK(BM_StartToJobSent)
    ->Arg(0)
    ->Arg(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A main window of this process on a folder with n presets.
struct WindowOn {
    explicit WindowOn(int n) {
        oldHome = std::getenv("VELMORA_HOME");
        setenv("VELMORA_HOME", PresetsFolder(n).c_str(), 1);
        WriteFile(theHome.Path + "/spool/ncdata.dat", kFlatJob);
        job::ParseJobFields("20x10 FT1 50 0 0"); // as a CAM program starts Velmora
        window = std::make_unique<ui::MainWindow>();
        window->Create();
        window->KillTimer(ui::MainWindow::kModelPromptTimer);
    }
    ~WindowOn() {
        window.reset();
        setenv("VELMORA_HOME", oldHome.c_str(), 1);
    }
    QListWidget& Presets() { return *window->ControlAs<QListWidget>(ui::id::kPresetList); }
    std::string oldHome;
    std::unique_ptr<ui::MainWindow> window;
};

void BM_PresetSelection(benchmark::State& state) {
    WindowOn on(static_cast<int>(state.range(0)));
    const int count = on.Presets().count();
    int row = 0;
    for (auto _ : state) {
        row = (row + 7) % count;
        on.Presets().setCurrentRow(row);
        on.window->SendCommand(ui::id::kPresetList, platform::ui::LBN_SELCHANGE);
    }
    state.counters["listed"] = count;
}
BENCHMARK(BM_PresetSelection)->Arg(3000)->Unit(benchmark::kMillisecond);

// Choosing the NC data item: the list is refilled with the family's presets
// (one "Type" read each) and the remembered one applied.
void BM_NcDataSelection(benchmark::State& state) {
    WindowOn on(static_cast<int>(state.range(0)));
    if (on.window->NcDataList.Count() != 1 || on.window->PresetType != 0) {
        state.SkipWithError("the spool file's flat job is not the selected item");
        return;
    }
    for (auto _ : state)
        on.window->SendCommand(ui::id::kNcDataList, platform::ui::LBN_SELCHANGE);
    state.counters["listed"] = on.Presets().count();
}
BENCHMARK(BM_NcDataSelection)->Arg(3000)->Unit(benchmark::kMillisecond);

// The main window's whole start-up in this process (no Qt start, no paint).
void BM_WindowStartUp(benchmark::State& state) {
    for (auto _ : state)
        WindowOn on(static_cast<int>(state.range(0)));
}
BENCHMARK(BM_WindowStartUp)->Arg(0)->Arg(3000)->Unit(benchmark::kMillisecond);

// The reads underneath: the list with each preset's family, and one key.
void BM_ListSectionsWithTypes(benchmark::State& state) {
    const std::string file = PresetsFolder(static_cast<int>(state.range(0))) + "/material.ini";
    settings::PresetStore store;
    store.SetFile(file);
    for (auto _ : state) {
        std::vector<std::string> names;
        store.ListSections(names);
        int flat = 0;
        for (const std::string& name : names)
            flat += store.GetInt(name, "Type") == 0;
        benchmark::DoNotOptimize(flat);
    }
}
BENCHMARK(BM_ListSectionsWithTypes)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_ReadOneKey(benchmark::State& state) {
    const std::string file = PresetsFolder(static_cast<int>(state.range(0))) + "/material.ini";
    settings::PresetStore store;
    store.SetFile(file);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetInt("M1500", "Speed"));
}
BENCHMARK(BM_ReadOneKey)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::ui::SetUpApplication();
    platform::ui::SetDialogTemplates(resources::DialogTemplates());
    // No operator here: the window's boxes (no port for a vise command) are
    // answered at once.
    platform::SetMessageBoxHandler(
        [](const platform::MessageBoxRequest&) { return platform::kIdOk; });
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
