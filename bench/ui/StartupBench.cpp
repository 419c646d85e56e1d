// Time from process start to the first painted window: Velmora's main window
// against an empty Qt dialog (and a dialog with one label, to show what the
// first text of a process costs), measured the same way in the same run. Each
// iteration starts this program again as a child, which reports the
// monotonic clock when its window has finished its first paint.
//
//   velmora_bench_ui_startup [benchmark flags]

#include "platform/ui/UiApplication.h"
#include "resources/DialogTemplates.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string gSelf;

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Prints the clock once the watched window's first paint has been handled.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                std::printf("%lld\n", NowNs());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

int RunChild(const char* what) {
    int argc = 1;
    char name[] = "velmora";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    FirstPaint watch;
    if (std::strcmp(what, "main") == 0) {
        platform::ui::SetUpApplication();
        platform::ui::SetDialogTemplates(resources::DialogTemplates());
        ui::MainWindow window;
        window.Create();
        window.installEventFilter(&watch);
        window.show();
        return app.exec();
    }
    QDialog dialog;
    if (std::strcmp(what, "label") == 0)
        new QLabel(QStringLiteral("Communication Port:"), &dialog);
    dialog.installEventFilter(&watch);
    dialog.show();
    return app.exec();
}

// Starts the child and returns nanoseconds from just before the start to its
// first paint, or -1.
long long StartChild(const char* what) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string flag = std::string("--child=") + what;
    char* args[] = {gSelf.data(), flag.data(), nullptr};
    long long start = NowNs();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, gSelf.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return -1;
    }
    char buffer[64] = {};
    ssize_t got = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0)
        return -1;
    return std::atoll(buffer) - start;
}

std::vector<double>& Samples(const char* what) {
    static std::vector<double> main, empty, label;
    if (std::strcmp(what, "main") == 0)
        return main;
    return std::strcmp(what, "label") == 0 ? label : empty;
}

void Startup(benchmark::State& state, const char* what) {
    for (auto _ : state) {
        long long ns = StartChild(what);
        if (ns < 0) {
            state.SkipWithError("child did not paint");
            return;
        }
        Samples(what).push_back(static_cast<double>(ns) / 1e6);
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
    }
}

void BM_EmptyQtDialog(benchmark::State& state) { Startup(state, "empty"); }
void BM_VelmoraMainWindow(benchmark::State& state) { Startup(state, "main"); }
// For reference: the first text of a process (font configuration, glyphs)
// costs the same in every window that shows one.
void BM_QtDialogWithOneLabel(benchmark::State& state) { Startup(state, "label"); }

BENCHMARK(BM_EmptyQtDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_VelmoraMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_QtDialogWithOneLabel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--child=", 8) == 0)
            return RunChild(argv[i] + 8);

    char self[4096] = {};
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    gSelf = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : argv[0];
    // Headless unless a display is asked for; a private, empty profile.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char home[] = "/tmp/velmora-bench-XXXXXX";
    if (mkdtemp(home))
        setenv("VELMORA_HOME", home, 1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    double empty = Median(Samples("empty"));
    double main = Median(Samples("main"));
    double label = Median(Samples("label"));
    if (empty > 0 && main > 0)
        std::printf("median start to first paint: empty dialog %.1f ms, main window %.1f ms, "
                    "ratio %.2f (goal <= 1.5); dialog with one label %.1f ms\n",
                    empty, main, main / empty, label);
    std::string cleanup = std::string("rm -rf '") + home + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
