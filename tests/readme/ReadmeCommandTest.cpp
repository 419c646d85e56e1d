// The fenced shell commands of README.md, read from the README at test time
// and run as a reader would type them, from a work folder that holds the
// clone's build/, samples/, tests/ and scripts/. A table says for each
// command how it is checked, or why it is not run here (a display, a device,
// root, or a build of the very tree under test). A command in the README
// that the table does not know fails, and so does a table entry that the
// README no longer has: the README cannot drift from what works.
#include "TestHome.h"
#include "support/ChildProcess.h"
#include "support/ReadFile.h"
#include "support/SameBytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Check {
    Run,             // runs to its end with exit status 0
    Refused,         // refused by the job check: exit status 3
    StartsEngraver,  // the virtual engraver: runs until Ctrl-C, printing its port
    SendsToEngraver, // sends to the engraver's port (the README names COM1)
    ConfiguresACopy, // the packager's line, run on a fresh copy of the sources
    NotRun,          // the reason says why
};

struct ReadmeCommand {
    const char* Text; // the command as the README has it, comment left out
    Check How;
    const char* Why = ""; // for NotRun
};

constexpr char kBuildsThisTree[] =
    "builds the build/ folder that this test runs in (the README's two commands are "
    "tried on fresh clones)";
constexpr char kDisplay[] = "needs a display: the real-display tests drive Velmora";
constexpr char kRoot[] = "installs into the system as root: the install test installs into "
                         "a temporary prefix and makes the package";

// clang-format off
const std::vector<ReadmeCommand> kTable = {
    {"./scripts/start", Check::NotRun, kBuildsThisTree},
    {"./scripts/test", Check::NotRun, kBuildsThisTree},
    {"build/shell/velmora", Check::NotRun, kDisplay},
    {"build/shell/velmora \"20x10 FT1 50 0 0\"", Check::NotRun, kDisplay},
    {"build/tools/velmora-job/velmora-job info samples/nameplate.nc", Check::Run},
    {"build/tools/velmora-job/velmora-job build --model ZK-9 --vise Flat --method Engraving -o plate.bin samples/nameplate.nc", Check::Run},
    {"build/tools/velmora-job/velmora-job preview --measure Slope samples/nameplate.nc -o plate.png", Check::Run},
    {"build/tools/velmora-job/velmora-job preview --vise Rotary --ring-size 57 samples/ring.nc -o ring.svg", Check::Run},
    {"./scripts/build", Check::NotRun, kBuildsThisTree},
    {"su -c 'cmake --install build --strip'", Check::NotRun, kRoot},
    {"(cd build && cpack -G DEB)", Check::NotRun,
     "writes the package into build/ itself: the install test makes the package from the same "
     "configuration"},
    {"su -c 'apt-get install ./build/velmora_*_amd64.deb'", Check::NotRun, kRoot},
    {"cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_MAINTAINER=\"Your Name <you@your.domain>\" -DVELMORA_HOMEPAGE=https://your.domain/velmora -DVELMORA_APPSTREAM_ID=domain.your.velmora", Check::ConfiguresACopy},
    {"build/tools/velmora-job/velmora-job build --check -o plate.bin tests/data/nc/plate-header.dat", Check::Refused},
    {"build/tools/virtual-engraver/virtual-engraver --output received.bin --summary summary.txt", Check::StartsEngraver},
    {"build/tools/velmora-job/velmora-job send --port COM1 --model BL-40 samples/nameplate.nc", Check::SendsToEngraver},
    {"build/tools/virtual-engraver/virtual-engraver --output received.bin", Check::NotRun,
     "the engraver of the by-hand walk-through, whose Velmora needs a display; the engraver "
     "with velmora-job send is run above"},
    {"mkdir -p /tmp/spool && cp tests/data/nc/plate.nc /tmp/spool/ncdata.dat", Check::NotRun,
     "prepares a shared folder of /tmp for the next two commands, which need a display"},
    {"VELMORA_SPOOL_DIR=/tmp/spool build/shell/velmora \"20x10 FT1 50 0 0\"", Check::NotRun, kDisplay},
    {"VELMORA_SPOOL_DIR=/tmp/spool build/shell/velmora \"ring TR 57 1 18.2\"", Check::NotRun, kDisplay},
};
// clang-format on

// The commands of the README's ```sh blocks, in order: continued lines
// joined, blanks collapsed, a trailing "  # comment" left out.
std::vector<std::string> ReadmeCommands() {
    std::istringstream lines(ReadFile(VELMORA_SOURCE_DIR "/README.md"));
    std::vector<std::string> commands;
    std::string line;
    bool inside = false;
    std::string pending;
    const std::regex fence(R"(^\s*```(\w*)\s*$)");
    const std::regex comment(R"(\s{2,}#\s.*$)");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, fence)) {
            inside = !inside && match[1] == "sh";
            continue;
        }
        if (!inside)
            continue;
        line = std::regex_replace(line, comment, "");
        line = std::regex_replace(line, std::regex(R"(^\s+|\s+$)"), "");
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            pending += line + " ";
            continue;
        }
        line = pending + line;
        pending.clear();
        line = std::regex_replace(line, std::regex(R"(\s+)"), " ");
        if (!line.empty() && line[0] != '#')
            commands.push_back(line);
    }
    return commands;
}

const ReadmeCommand* Find(const std::string& command) {
    for (const ReadmeCommand& entry : kTable)
        if (command == entry.Text)
            return &entry;
    return nullptr;
}

TEST(ReadmeCommands, EveryFencedCommandHasItsPlaceInTheTable) {
    const std::vector<std::string> commands = ReadmeCommands();
    ASSERT_FALSE(commands.empty());
    std::set<std::string> seen;
    for (const std::string& command : commands) {
        EXPECT_NE(Find(command), nullptr)
            << "README.md has a command the table does not know: run it here or say why not\n"
            << command;
        seen.insert(command);
    }
    for (const ReadmeCommand& entry : kTable) {
        EXPECT_TRUE(seen.count(entry.Text)) << "no longer in README.md: " << entry.Text;
        if (entry.How == Check::NotRun) {
            EXPECT_STRNE(entry.Why, "") << entry.Text;
        }
    }
}

class ReadmeCommandRun : public testing::Test {
protected:
    void SetUp() override {
        work_ = fs::path(home_.Path()) / "work";
        fs::create_directories(work_);
        fs::create_directory_symlink(VELMORA_BINARY_DIR, work_ / "build");
        for (const char* folder : {"samples", "tests", "scripts"})
            fs::create_directory_symlink(fs::path(VELMORA_SOURCE_DIR) / folder, work_ / folder);
        runtime_ = fs::path(home_.Path()) / "run";
        fs::create_directories(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all);
    }

    // The command as a reader types it into bash, in the work folder, with
    // this test's own settings and runtime folders and no display.
    ChildOptions Options() const {
        return {.Folder = work_.string(),
                .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "VELMORA_SPOOL_DIR"}};
    }
    std::vector<std::string> Bash(const std::string& command) const {
        return {"/usr/bin/env",
                "VELMORA_HOME=" + (fs::path(home_.Path()) / "settings").string(),
                "XDG_RUNTIME_DIR=" + runtime_.string(),
                "/bin/bash",
                "-c",
                command};
    }

    TestHome home_;
    fs::path work_;
    fs::path runtime_;
};

TEST_F(ReadmeCommandRun, TheCommandsThatNeedNoDisplayDeviceOrRootWorkAsWritten) {
    std::unique_ptr<ChildProcess> engraver;
    std::string port;
    int run = 0;
    for (const std::string& command : ReadmeCommands()) {
        const ReadmeCommand* entry = Find(command);
        if (!entry)
            continue; // named by the test above
        SCOPED_TRACE(command);
        switch (entry->How) {
        case Check::Run: {
            ProgramRun result = RunProgram(Bash(command), Options());
            EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
            ++run;
            break;
        }
        case Check::Refused: {
            ProgramRun result = RunProgram(Bash(command), Options());
            EXPECT_EQ(result.Status, 3) << result.Out << result.Err;
            EXPECT_NE(result.Err.find("check: "), std::string::npos) << result.Err;
            ++run;
            break;
        }
        case Check::StartsEngraver: {
            ChildOptions options = Options();
            options.Output = ChildStream::Pipe;
            // exec: the engraver itself gets the Ctrl-C.
            engraver = std::make_unique<ChildProcess>(Bash("exec " + command), options);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (port.empty()) {
                std::optional<std::string> line = engraver->ReadLine(deadline);
                if (!line)
                    break;
                std::smatch match;
                if (std::regex_match(*line, match, std::regex("ready (COM[0-9]+) .*")))
                    port = match[1];
            }
            ASSERT_NE(port, "") << "the engraver printed no ready line: " << engraver->Errors();
            ++run;
            break;
        }
        case Check::SendsToEngraver: {
            ASSERT_NE(engraver, nullptr) << "the README sends before it starts the engraver";
            const std::string sent =
                std::regex_replace(command, std::regex("--port COM1 "), "--port " + port + " ");
            ProgramRun result = RunProgram(Bash(sent), Options());
            EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
            engraver->Signal(SIGINT);
            EXPECT_EQ(engraver->Wait(), 0) << engraver->Errors();
            engraver.reset();
            // What went to the machine is the job that velmora-job builds.
            ProgramRun built =
                RunProgram(Bash("build/tools/velmora-job/velmora-job build --model BL-40 "
                                "samples/nameplate.nc"),
                           Options());
            ASSERT_EQ(built.Status, 0) << built.Err;
            ExpectSameBytes(ReadFile(work_ / "received.bin"), built.Out);
            EXPECT_NE(ReadFile(work_ / "summary.txt").find("bytes="), std::string::npos);
            ++run;
            break;
        }
        case Check::ConfiguresACopy:
        case Check::NotRun:
            break;
        }
    }
    EXPECT_GE(run, 6);
    EXPECT_TRUE(fs::is_regular_file(work_ / "plate.bin"));
    EXPECT_TRUE(fs::is_regular_file(work_ / "plate.png"));
    EXPECT_TRUE(fs::is_regular_file(work_ / "ring.svg"));
}

// A copy of the sources as a fresh clone has them: no build folder.
void CopySources(const fs::path& to) {
    for (const auto& entry : fs::directory_iterator(VELMORA_SOURCE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("build", 0) == 0 || name == ".git")
            continue;
        fs::copy(entry.path(), to / name,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

// The packager's line configures a fresh clone for ./scripts/build (Ninja,
// a build type), and run again with another maintainer on the same build/
// it gives the changelog and the package that maintainer at once, before
// any build.
TEST_F(ReadmeCommandRun, ThePackagersLineConfiguresAFreshCloneAndTakesANewMaintainerAtOnce) {
    std::string line;
    for (const std::string& command : ReadmeCommands())
        if (const ReadmeCommand* entry = Find(command);
            entry && entry->How == Check::ConfiguresACopy)
            line = command;
    ASSERT_NE(line, "") << "the README has no packager's line";
    const fs::path clone = fs::path(home_.Path()) / "clone";
    fs::create_directories(clone);
    CopySources(clone);
    ChildOptions options = Options();
    options.Folder = clone.string();

    ProgramRun first = RunProgram(Bash(line), options);
    ASSERT_EQ(first.Status, 0) << first.Out << first.Err;
    const std::string cache = ReadFile(clone / "build/CMakeCache.txt");
    EXPECT_NE(cache.find("CMAKE_GENERATOR:INTERNAL=Ninja\n"), std::string::npos);
    EXPECT_NE(cache.find("CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\n"), std::string::npos);

    const std::string second = "Second Packager <second@your.domain>";
    const std::string again =
        std::regex_replace(line, std::regex("Your Name <you@your.domain>"), second);
    ASSERT_NE(again, line);
    ProgramRun rerun = RunProgram(Bash(again), options);
    ASSERT_EQ(rerun.Status, 0) << rerun.Out << rerun.Err;
    ProgramRun changelog =
        RunProgram({"/bin/gzip", "-dc", (clone / "build/doc/changelog.gz").string()});
    ASSERT_EQ(changelog.Status, 0) << changelog.Err;
    EXPECT_NE(changelog.Out.find("\n -- " + second + "  "), std::string::npos) << changelog.Out;
    EXPECT_NE(ReadFile(clone / "build/doc/copyright").find(second), std::string::npos);
    EXPECT_NE(ReadFile(clone / "build/CPackConfig.cmake").find(second), std::string::npos);
    // scripts/build configures that folder again as it is.
    ProgramRun configure = RunProgram({"cmake", "-S", ".", "-B", "build"},
                                      {.Folder = clone.string(), .SearchPath = true});
    EXPECT_EQ(configure.Status, 0) << configure.Err;
}

} // namespace
