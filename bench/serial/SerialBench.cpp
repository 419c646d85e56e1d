// Serial transmission figures: line rate reached when streaming a job to the
// virtual engraver, bytes that still arrive after its XOFF, the CPU the
// sending side spends, the cost of one discovery pass, the bytes that reach
// the machine after a cancel while it holds the line, and how often a cancel
// at a random moment asks the operator to stop a machine that only paced
// the line, and whether a cancel leaves the machine at a block end.
//
// Run it as it is: it makes a settings folder and a device tree of its own
// before anything else runs, so it never touches the user's files or ports.

#include "EngraverProcess.h"
#include "PortHold.h"
#include "RecordingTarget.h"
#include "support/ReadFile.h"

#include "platform/serial/DeclaredPorts.h"
#include "platform/serial/PortEnumeration.h"
#include "platform/serial/UucpLock.h"
#include "serial/PortTable.h"
#include "serial/PortsChanged.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <thread>

namespace {

// Before the port table's first discovery (static initialisation): a
// settings folder of our own, so no COM number is written to the user's.
struct BenchHome {
    BenchHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            Path = pattern;
            setenv("VELMORA_HOME", Path.c_str(), 1);
            std::filesystem::create_directories(Path + "/runtime");
            std::filesystem::permissions(Path + "/runtime", std::filesystem::perms::owner_all);
            setenv("XDG_RUNTIME_DIR", (Path + "/runtime").c_str(), 1);
            std::filesystem::create_directories(Path + "/sys/class/tty");
            std::filesystem::create_directories(Path + "/lock");
            platform::UucpLock::SetLockFolders({Path + "/lock"});
        }
    }
    ~BenchHome() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::string Path;
};
__attribute__((init_priority(101))) BenchHome theHome;

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Records the worker thread's own CPU time with every report (the reports
// run on the worker's thread).
class CpuRecordingTarget : public RecordingTarget {
public:
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        WorkerCpu = ThreadCpuSeconds();
        return RecordingTarget::SendMessage(message, wParam, lParam);
    }
    std::atomic<double> WorkerCpu{0};
};

std::string JobText(std::size_t length) {
    static const std::string kPattern = "G01X12.345Y67.890F1200\r\n!PZ10;G00Z5\r\n";
    std::string text;
    while (text.size() < length)
        text += kPattern;
    text.resize(length);
    return text;
}

struct Run {
    double Wall = 0;
    double ProcessCpu = 0;
    double WorkerCpu = 0;
    std::map<std::string, std::string> Summary;
};

// Sends one job at the given baud to a fresh engraver started with options.
Run SendJob(std::size_t length, std::int32_t baud, std::vector<std::string> options) {
    platform::SetDeviceTreeRoot(theHome.Path + "/sys");
    const std::string summary = theHome.Path + "/summary.txt";
    std::vector<std::string> arguments = {"--port",    "COM1", "--baud", std::to_string(baud),
                                          "--summary", summary};
    arguments.insert(arguments.end(), options.begin(), options.end());
    EngraverProcess engraver(arguments);
    Run run;
    if (engraver.WaitForEvent("ready").empty())
        return run;
    serial::PortTable& table = serial::GetPortTable();
    table.Rebuild();
    table.BaudRate = baud;
    const std::string job = JobText(length);
    platform::GlobalBlock block(job.size());
    std::copy(job.begin(), job.end(), block.Data());
    CpuRecordingTarget target;
    table.SetJobBuffer(0, std::move(block), static_cast<std::uint32_t>(job.size()));
    table.SetNotifyWindow(0, &target);
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (!table.StartJob(0) || !target.WaitForFinal(std::chrono::seconds(600)))
        return run;
    run.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ProcessCpu = ProcessCpuSeconds() - cpuBefore;
    run.WorkerCpu = target.WorkerCpu;
    engraver.Quit();
    run.Summary = EngraverProcess::ReadSummary(summary);
    return run;
}

double Number(const std::map<std::string, std::string>& summary, const char* key) {
    auto found = summary.find(key);
    return found == summary.end() ? 0.0 : std::atof(found->second.c_str());
}

// A 1 MiB job (and a quick 128 KiB one) at 115200 baud to an engraver that
// never sends XOFF.
void BM_StreamOneMegabyte(benchmark::State& state) {
    const std::int32_t baud = static_cast<std::int32_t>(state.range(0));
    const std::size_t length = static_cast<std::size_t>(state.range(1));
    Run run;
    for (auto _ : state) {
        run = SendJob(length, baud, {});
        state.SetIterationTime(run.Wall);
    }
    const double lineRate = baud / 10.0;
    state.counters["line_rate_share"] = length / run.Wall / lineRate;
    state.counters["engraver_rate_share"] = Number(run.Summary, "rate") / lineRate;
    state.counters["process_cpu_share"] = run.ProcessCpu / run.Wall;
    state.counters["worker_cpu_share"] = run.WorkerCpu / run.Wall;
    state.counters["bytes_received"] = Number(run.Summary, "bytes");
    state.counters["wall_s"] = run.Wall;
}
BENCHMARK(BM_StreamOneMegabyte)
    ->Args({115200, 1 << 20})
    ->Args({115200, 128 << 10})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// An engraver that works its buffer off at half the line rate, so that it
// paces the sender with XOFF and XON all along.
void BM_BytesAfterXoff(benchmark::State& state) {
    const std::int32_t baud = static_cast<std::int32_t>(state.range(0));
    const std::size_t length = static_cast<std::size_t>(state.range(1));
    Run run;
    for (auto _ : state) {
        run = SendJob(length, baud,
                      {"--process-rate", std::to_string(baud / 20), "--buffer", "4096"});
        state.SetIterationTime(run.Wall);
    }
    state.counters["xoff_count"] = Number(run.Summary, "xoff_count");
    state.counters["max_bytes_after_xoff"] = Number(run.Summary, "max_bytes_after_xoff");
    state.counters["mean_bytes_after_xoff"] =
        Number(run.Summary, "bytes_after_xoff") / std::max(1.0, Number(run.Summary, "xoff_count"));
    state.counters["bytes_received"] = Number(run.Summary, "bytes");
    state.counters["process_cpu_share"] = run.ProcessCpu / run.Wall;
}
BENCHMARK(BM_BytesAfterXoff)
    ->Args({115200, 128 << 10})
    ->Args({19200, 24 << 10})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The row of the only port, with an engraver started with options on it;
// -1 when it did not start.
int StartRow(EngraverProcess& engraver, std::int32_t baud) {
    if (engraver.WaitForEvent("ready").empty())
        return -1;
    serial::PortTable& table = serial::GetPortTable();
    table.Rebuild();
    table.BaudRate = baud;
    return table.Count() == 1 ? 0 : -1;
}

bool StartJob(int row, std::size_t length, platform::MessageTarget& target) {
    serial::PortTable& table = serial::GetPortTable();
    const std::string job = JobText(length);
    platform::GlobalBlock block(job.size());
    std::copy(job.begin(), job.end(), block.Data());
    table.SetJobBuffer(row, std::move(block), static_cast<std::uint32_t>(job.size()));
    table.SetNotifyWindow(row, &target);
    return table.StartJob(row);
}

bool WaitForRowHold(int row) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit) {
        if (PortReportsHold(serial::GetPortTable().CurrentRows()[row].OpenPort.load()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The machine holds the line 5000 bytes into the job's first 14400-byte
// chunk; the operator cancels, confirms the box and releases the machine.
// Counted at the engraver: bytes that came after the release (goal: at most
// the 48 the port keeps ahead of the line, plus the engraver's 64-byte line
// FIFO) and after the cancel.
void BM_BytesAfterCancelWhileHeld(benchmark::State& state) {
    platform::SetDeviceTreeRoot(theHome.Path + "/sys");
    const std::string summary = theHome.Path + "/summary.txt";
    double worstAfterRelease = 0, worstAfterCancel = 0;
    for (auto _ : state) {
        EngraverProcess engraver({"--port", "COM61", "--hold-after", "5000", "--summary", summary});
        const int row = StartRow(engraver, 115200);
        RecordingTarget target;
        target.OnBox = [&engraver](const std::string&) { engraver.Command("release"); };
        if (row < 0 || !StartJob(row, 40000, target) || engraver.WaitForEvent("hold").empty() ||
            !WaitForRowHold(row)) {
            state.SkipWithError("the engraver did not hold the line");
            return;
        }
        engraver.Command("status");
        const std::string atCancel = engraver.WaitForEvent("status");
        serial::GetPortTable().CancelJob(row);
        const auto start = std::chrono::steady_clock::now();
        if (!target.WaitForFinal(std::chrono::seconds(60))) {
            state.SkipWithError("the job did not end");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const std::string released = engraver.WaitForEvent("release");
        engraver.Quit();
        const double received = Number(EngraverProcess::ReadSummary(summary), "bytes");
        auto receivedAt = [](const std::string& line, const std::string& key) {
            auto at = line.find(key);
            return at == std::string::npos ? 0.0 : std::atof(line.c_str() + at + key.size());
        };
        worstAfterRelease =
            std::max(worstAfterRelease, received - receivedAt(released, "release "));
        worstAfterCancel = std::max(worstAfterCancel, received - receivedAt(atCancel, "received="));
    }
    state.counters["max_bytes_after_release"] = worstAfterRelease;
    state.counters["max_bytes_after_cancel"] = worstAfterCancel;
    state.counters["goal_bytes"] = 48 + 64;
}
BENCHMARK(BM_BytesAfterCancelWhileHeld)->Iterations(5)->UseManualTime()->Unit(benchmark::kSecond);

// A machine slower than the line (it works off range(0) bytes a second off a
// 4 KiB buffer) paces it with XOFF and XON all along; at 1,000 B/s each pause
// lasts about 2 s. Cancels at random moments of such a job, up to 8 s in:
// "hold_at_cancel" is the share that found the line held at the cancel (what
// a check without waiting for the machine's XON took for a hold), "asked"
// the share whose worker asked the operator to stop the machine, and
// "asked_after_a_pause" that share among the cancels that came once a pause
// of the job had ended by itself, so the machine's pace was known (want 0),
// "asked_in_a_first_pause" among those that came in the job's very first
// pause, with no pace to go by (want 0: the cancel then waits up to the
// longest wait), and "max_cancel_s" the longest time from a cancel to the
// job's end. "block_end" is the share of the cancels that asked nothing
// whose job ended at a block end (want 1), "fresh_line" whether the
// machine's record is exactly the jobs' starts one after the other, each
// next job on a fresh line (want 1).
void BM_CancelOfAPacedJob(benchmark::State& state) {
    platform::SetDeviceTreeRoot(theHome.Path + "/sys");
    const std::string output = theHome.Path + "/received.bin";
    const int rate = static_cast<int>(state.range(0));
    const int trials = static_cast<int>(state.range(1));
    std::mt19937 random(20);
    std::uniform_int_distribution<int> moment(300, 8000); // ms into the job
    int heldAtCancel = 0, asked = 0, atBlockEnd = 0, done = 0;
    int afterAPause = 0, askedAfterAPause = 0, inAFirstPause = 0, askedInAFirstPause = 0;
    double longestCancel = 0;
    bool freshLines = false;
    const std::string job = JobText(1 << 20);
    for (auto _ : state) {
        EngraverProcess engraver(
            {"--port", "COM62", "--process-rate", std::to_string(rate), "--output", output});
        const int row = StartRow(engraver, 115200);
        if (row < 0) {
            state.SkipWithError("the engraver did not start");
            return;
        }
        std::string expected;
        for (int trial = 0; trial < trials; ++trial) {
            RecordingTarget target;
            if (!StartJob(row, job.size(), target))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
            serial::PortTable& table = serial::GetPortTable();
            platform::SerialPort* port = table.CurrentRows()[row].OpenPort.load();
            std::uint32_t errors = 0;
            platform::SerialStatus status;
            const bool known =
                port && port->ClearCommError(errors, status) == platform::SerialError::None;
            const bool paceKnown = known && status.PausesEnded > 0;
            const bool firstPause = known && status.XoffHold && status.PausesEnded == 0;
            heldAtCancel += known && status.XoffHold;
            const auto cancelled = std::chrono::steady_clock::now();
            table.CancelJob(row);
            if (!target.WaitForFinal(std::chrono::seconds(60)))
                break;
            longestCancel =
                std::max(longestCancel,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled)
                             .count());
            const serial::TransmitResult result = table.LastResult(row);
            const bool wasAsked = result.How == serial::JobEnd::CancelledWhileHeld;
            asked += wasAsked;
            afterAPause += paceKnown;
            askedAfterAPause += paceKnown && wasAsked;
            inAFirstPause += firstPause;
            askedInAFirstPause += firstPause && wasAsked;
            const std::uint32_t sent = result.Sent;
            if (!wasAsked)
                atBlockEnd += sent == 0 || job[sent - 1] == '\n';
            expected += job.substr(0, sent);
            ++done;
        }
        engraver.Quit();
        freshLines = ReadFile(output) == expected;
    }
    state.counters["machine_bytes_per_s"] = rate;
    state.counters["trials"] = done;
    state.counters["hold_at_cancel_share"] = done ? double(heldAtCancel) / done : 0;
    state.counters["asked_share"] = done ? double(asked) / done : 0;
    state.counters["cancels_after_a_pause"] = afterAPause;
    state.counters["asked_after_a_pause_share"] =
        afterAPause ? double(askedAfterAPause) / afterAPause : 0;
    state.counters["cancels_in_a_first_pause"] = inAFirstPause;
    state.counters["asked_in_a_first_pause_share"] =
        inAFirstPause ? double(askedInAFirstPause) / inAFirstPause : 0;
    state.counters["max_cancel_s"] = longestCancel;
    state.counters["block_end_share"] = done > asked ? double(atBlockEnd) / (done - asked) : 0;
    state.counters["fresh_line"] = freshLines ? 1 : 0;
}
BENCHMARK(BM_CancelOfAPacedJob)
    ->Args({1000, 16})
    ->Args({3000, 16})
    ->Args({11520, 16})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// One look for changed ports, as the port list does every second: the
// machine's real device tree plus four declared ports.
void BM_PortsChanged(benchmark::State& state) {
    platform::SetDeviceTreeRoot("/sys");
    std::vector<std::string> declarations;
    for (int i = 0; i < 4; ++i)
        declarations.push_back(platform::DeclarePort(
            {"COM" + std::to_string(40 + i), "/dev/null", "Declared USB port"}, 0));
    serial::GetPortTable().Rebuild();
    for (auto _ : state)
        benchmark::DoNotOptimize(serial::PortsChanged());
    state.counters["rows"] = serial::GetPortTable().Count();
    for (const std::string& path : declarations)
        platform::WithdrawPort(path);
    platform::SetDeviceTreeRoot(theHome.Path + "/sys");
    serial::GetPortTable().Rebuild();
}
BENCHMARK(BM_PortsChanged)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
