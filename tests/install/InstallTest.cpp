// Installs the build tree with `cmake --install` into a temporary prefix,
// checks that every file lands where a Linux desktop looks for it, and runs
// the installed programs: --help, --version, and velmora-job build on the
// samples (the installed build must write what the build tree's does).
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class InstallTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/velmora-install-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        prefix_ = pattern;
        ProgramRun install =
            Exec({VELMORA_CMAKE, "--install", VELMORA_BINARY_DIR, "--prefix", prefix_.string()});
        ASSERT_EQ(install.Status, 0) << install.Out << install.Err;
    }
    static void TearDownTestSuite() { fs::remove_all(prefix_); }

    // Runs argv[0] (a path) with the arguments, without a display, with
    // standard input from /dev/null.
    static ProgramRun Exec(const std::vector<std::string>& argv) {
        return RunProgram(argv, prefix_, "/dev/null", {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    }

    static std::string Installed(const std::string& program) {
        return (prefix_ / "bin" / program).string();
    }

    static fs::path prefix_;
};

fs::path InstallTest::prefix_;

std::vector<std::string> Programs() {
    std::vector<std::string> programs = {"velmora-job", "virtual-engraver"};
    if (VELMORA_WITH_UI)
        programs.push_back("velmora");
    return programs;
}

TEST_F(InstallTest, FilesLandInTheirFreedesktopPlaces) {
    std::vector<std::string> files;
    for (const std::string& program : Programs()) {
        files.push_back("bin/" + program);
        files.push_back("share/man/man1/" + program + ".1");
    }
    if (VELMORA_WITH_UI) {
        files.push_back("share/applications/velmora.desktop");
        files.push_back("share/icons/hicolor/scalable/apps/velmora.svg");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            files.push_back("share/icons/hicolor/" + std::to_string(size) + "x" +
                            std::to_string(size) + "/apps/velmora.png");
    }
    for (const std::string& file : files)
        EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
    for (const std::string& program : Programs()) {
        const auto perms = fs::status(prefix_ / "bin" / program).permissions();
        EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << program;
        const std::string page = ReadFile(prefix_ / "share/man/man1" / (program + ".1"));
        EXPECT_EQ(page.rfind(".TH ", 0), 0u) << program;
        EXPECT_NE(page.find(VELMORA_VERSION), std::string::npos) << program;
    }
}

TEST_F(InstallTest, TheIconSizesAreRenderedAtTheirSize) {
    if (!VELMORA_WITH_UI)
        GTEST_SKIP() << "built without the user interface";
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string png =
            ReadFile(prefix_ / "share/icons/hicolor" / name / "apps/velmora.png");
        ASSERT_GT(png.size(), 24u) << name;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
        // IHDR: width and height, big-endian, at bytes 16 and 20.
        auto word = [&](std::size_t at) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i)
                value = value << 8 | static_cast<unsigned char>(png[at + i]);
            return value;
        };
        EXPECT_EQ(word(16), static_cast<std::uint32_t>(size)) << name;
        EXPECT_EQ(word(20), static_cast<std::uint32_t>(size)) << name;
    }
}

TEST_F(InstallTest, TheDesktopEntryStartsTheInstalledProgramWithItsIcon) {
    if (!VELMORA_WITH_UI)
        GTEST_SKIP() << "built without the user interface";
    const std::string entry = ReadFile(prefix_ / "share/applications/velmora.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Velmora\n",
                             "\nExec=velmora\n", "\nIcon=velmora\n", "\nTerminal=false\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
}

TEST_F(InstallTest, EveryProgramAnswersHelpAndVersionWithoutADisplay) {
    for (const std::string& program : Programs()) {
        ProgramRun help = Exec({Installed(program), "--help"});
        EXPECT_EQ(help.Status, 0) << program << help.Err;
        EXPECT_EQ(help.Out.rfind("Usage: " + program, 0), 0u) << program << help.Out;
        EXPECT_NE(help.Out.find("--version"), std::string::npos) << program;
        ProgramRun version = Exec({Installed(program), "--version"});
        EXPECT_EQ(version.Status, 0) << program << version.Err;
        EXPECT_EQ(version.Out, program + " " + VELMORA_VERSION + "\n") << program;
    }
    if (VELMORA_WITH_UI) {
        // Among other arguments, as a CAM program could pass them: the
        // job fields are not taken for an option.
        ProgramRun help = Exec({Installed("velmora"), "20x10 FT1 50 0 0", "--help"});
        EXPECT_EQ(help.Status, 0) << help.Err;
        EXPECT_NE(help.Out.find("SIZE DRIVER PLATE VISE DIAMETER"), std::string::npos);
    }
}

TEST_F(InstallTest, VelmoraJobHelpListsEveryCommandInOneColumn) {
    ProgramRun help = Exec({Installed("velmora-job"), "--help"});
    ASSERT_EQ(help.Status, 0) << help.Err;
    // The lines of "Commands:", up to the blank line after them.
    const std::size_t from = help.Out.find("Commands:\n");
    ASSERT_NE(from, std::string::npos) << help.Out;
    std::istringstream lines(help.Out.substr(from + 10));
    std::string line;
    std::vector<std::string> names;
    std::size_t column = std::string::npos;
    while (std::getline(lines, line) && !line.empty()) {
        const std::size_t nameEnd = line.find(' ', 2);
        ASSERT_NE(nameEnd, std::string::npos) << line;
        names.push_back(line.substr(2, nameEnd - 2));
        const std::size_t summary = line.find_first_not_of(' ', nameEnd);
        EXPECT_GE(summary, nameEnd + 2) << line;
        if (column == std::string::npos)
            column = summary;
        EXPECT_EQ(summary, column) << line;
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"build", "close-all", "info", "notify", "send", "help"}));
}

struct SampleCase {
    const char* File;
    std::vector<std::string> Options;
    const char* Prologue; // how the job text begins
};

TEST_F(InstallTest, InstalledVelmoraJobBuildsTheSamplesAsTheBuildTreeDoes) {
    const std::vector<SampleCase> cases = {
        {"nameplate.nc", {"--model", "ZK-9", "--vise", "Flat", "--method", "Engraving"}, "!"},
        {"ring.nc",
         {"--model", "ZK-9", "--vise", "Rotary", "--ring-size", "57", "--ring-diameter", "18.2"},
         "!VB0;"},
    };
    const std::string built = VELMORA_BINARY_DIR "/tools/velmora-job/velmora-job";
    for (const SampleCase& c : cases) {
        std::vector<std::string> args = {Installed("velmora-job"), "build"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(std::string(VELMORA_SAMPLES) + "/" + c.File);
        ProgramRun installed = Exec(args);
        EXPECT_EQ(installed.Status, 0) << c.File << installed.Err;
        EXPECT_EQ(installed.Err, "") << c.File;
        EXPECT_EQ(installed.Out.rfind(c.Prologue, 0), 0u) << c.File;
        EXPECT_NE(installed.Out.find("\r\nM30\r\n"), std::string::npos) << c.File;
        args[0] = built;
        ProgramRun reference = Exec(args);
        EXPECT_EQ(reference.Status, 0) << c.File;
        EXPECT_TRUE(installed.Out == reference.Out) << c.File;
    }
}

// The Debian package made by CPack from the same install rules: named after
// the project, holding the programs, depending on Debian's own Qt packages.
TEST_F(InstallTest, TheDebianPackageHoldsTheProgramsAndDependsOnDebiansQt) {
    const fs::path out = prefix_ / "package";
    ProgramRun cpack = Exec({VELMORA_CPACK, "-G", "DEB", "-B", out.string(), "--config",
                             VELMORA_BINARY_DIR "/CPackConfig.cmake"});
    ASSERT_EQ(cpack.Status, 0) << cpack.Out << cpack.Err;
    std::string deb;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb")
            deb = entry.path().string();
    ASSERT_NE(deb, "") << cpack.Out;
    EXPECT_EQ(
        fs::path(deb).filename().string().rfind(std::string("velmora_") + VELMORA_VERSION + "_", 0),
        0u)
        << deb;

    ProgramRun fields = Exec({"/usr/bin/dpkg-deb", "-f", deb, "Package", "Version", "Depends"});
    ASSERT_EQ(fields.Status, 0) << fields.Err;
    EXPECT_NE(fields.Out.find("Package: velmora\n"), std::string::npos) << fields.Out;
    EXPECT_NE(fields.Out.find(std::string("Version: ") + VELMORA_VERSION + "\n"), std::string::npos)
        << fields.Out;
    std::vector<std::string> depends = {"libc6", "libstdc++6"};
    if (VELMORA_WITH_UI)
        for (const char* qt : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6",
                               "libqt6svg6", "qt6-qpa-plugins"})
            depends.push_back(qt);
    for (const std::string& package : depends)
        EXPECT_NE(fields.Out.find(" " + package + " (>= "), std::string::npos) << package << "\n"
                                                                               << fields.Out;

    ProgramRun contents = Exec({"/usr/bin/dpkg-deb", "-c", deb});
    ASSERT_EQ(contents.Status, 0) << contents.Err;
    for (const std::string& program : Programs())
        EXPECT_NE(contents.Out.find(" ./usr/bin/" + program + "\n"), std::string::npos)
            << program << "\n"
            << contents.Out;
}

// Whoever builds, whatever their umask: the installed folders and files, and
// those of the .deb, get their modes from the install rules. With umask 000
// every folder would otherwise be writable by every user.
TEST_F(InstallTest, ModesComeFromTheInstallRulesNotFromTheUmask) {
    const fs::path prefix = prefix_ / "umask000";
    const fs::path out = prefix_ / "package-umask000";
    const mode_t saved = umask(0);
    ProgramRun install =
        Exec({VELMORA_CMAKE, "--install", VELMORA_BINARY_DIR, "--prefix", prefix.string()});
    ProgramRun cpack = Exec({VELMORA_CPACK, "-G", "DEB", "-B", out.string(), "--config",
                             VELMORA_BINARY_DIR "/CPackConfig.cmake"});
    umask(saved);
    ASSERT_EQ(install.Status, 0) << install.Out << install.Err;
    ASSERT_EQ(cpack.Status, 0) << cpack.Out << cpack.Err;

    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        const fs::perms perms = fs::symlink_status(entry.path()).permissions();
        EXPECT_EQ(perms & (fs::perms::group_write | fs::perms::others_write), fs::perms::none)
            << entry.path();
        ++checked;
    }
    EXPECT_GT(checked, 3);

    std::string deb;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb")
            deb = entry.path().string();
    ASSERT_NE(deb, "");
    ProgramRun contents = Exec({"/usr/bin/dpkg-deb", "-c", deb});
    ASSERT_EQ(contents.Status, 0) << contents.Err;
    std::istringstream lines(contents.Out);
    std::string line;
    while (std::getline(lines, line)) {
        // "drwxr-xr-x root/root 0 date time ./usr/": group and others may not write.
        ASSERT_GE(line.size(), 10u) << line;
        EXPECT_NE(line[5], 'w') << line;
        EXPECT_NE(line[8], 'w') << line;
    }
}

} // namespace
