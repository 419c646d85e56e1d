// Installs the build tree with `cmake --install` into a temporary prefix,
// checks that every file lands where a Linux desktop looks for it, and runs
// the installed programs: --help, --version, and velmora-job build on the
// samples (the installed build must write what the build tree's does).
// Debian's and freedesktop's own checkers (lintian, desktop-file-validate,
// appstreamcli, xdg-mime) judge the package and the desktop files when they
// are installed; scripts/deps installs them.
#include "support/ChildProcess.h"
#include "support/ReadFile.h"
#include "support/SameBytes.h"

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
        return RunProgram(argv, {.Unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
    }

    static std::string Installed(const std::string& program) {
        return (prefix_ / "bin" / program).string();
    }

    // The Debian package made by CPack from the same install rules.
    static std::string MakePackage() {
        const fs::path out = prefix_ / "package";
        ProgramRun cpack = Exec({VELMORA_CPACK, "-G", "DEB", "-B", out.string(), "--config",
                                 VELMORA_BINARY_DIR "/CPackConfig.cmake"});
        EXPECT_EQ(cpack.Status, 0) << cpack.Out << cpack.Err;
        for (const auto& entry : fs::directory_iterator(out))
            if (entry.path().extension() == ".deb")
                return entry.path().string();
        ADD_FAILURE() << "no .deb made\n" << cpack.Out;
        return {};
    }

    // A gzip-compressed installed file, uncompressed.
    static std::string Gunzip(const fs::path& file) {
        ProgramRun gzip = Exec({"/bin/gzip", "-dc", file.string()});
        EXPECT_EQ(gzip.Status, 0) << file << gzip.Err;
        return gzip.Out;
    }

    static fs::path prefix_;
};

fs::path InstallTest::prefix_;

// The path of a checker program, or "" when it is not installed.
std::string Tool(const std::string& name) {
    for (const char* folder : {"/usr/bin", "/bin", "/usr/sbin"}) {
        const fs::path path = fs::path(folder) / name;
        if (access(path.c_str(), X_OK) == 0)
            return path.string();
    }
    return {};
}

// The lines of a checker's report that begin with one of the prefixes.
std::vector<std::string> LinesStartingWith(const std::string& text,
                                           const std::vector<std::string>& prefixes) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
    return found;
}

std::vector<std::string> Programs() {
    std::vector<std::string> programs = {"velmora-job", "virtual-engraver"};
    if (VELMORA_WITH_UI)
        programs.push_back("velmora");
    return programs;
}

TEST_F(InstallTest, FilesLandInTheirFreedesktopPlaces) {
    std::vector<std::string> files = {"share/doc/velmora/copyright",
                                      "share/doc/velmora/changelog.gz",
                                      "share/lintian/overrides/velmora"};
    for (const std::string& program : Programs()) {
        files.push_back("bin/" + program);
        files.push_back("share/man/man1/" + program + ".1.gz");
    }
    if (VELMORA_WITH_UI) {
        files.push_back("share/applications/velmora.desktop");
        files.push_back("share/mime/packages/velmora.xml");
        files.push_back("share/metainfo/" VELMORA_APPSTREAM_ID ".metainfo.xml");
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
        const std::string page = Gunzip(prefix_ / "share/man/man1" / (program + ".1.gz"));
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
    for (const char* line :
         {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Velmora\n", "\nExec=velmora %F\n",
          "\nIcon=velmora\n", "\nTerminal=false\n", "\nMimeType=text/x-gcode;text/x.gcode;\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
}

// Any report of desktop-file-validate is a fault, a hint too (a second main
// category puts Velmora twice into some menus).
TEST_F(InstallTest, TheDesktopEntryPassesDesktopFileValidate) {
    if (!VELMORA_WITH_UI)
        GTEST_SKIP() << "built without the user interface";
    const std::string validate = Tool("desktop-file-validate");
    if (validate.empty())
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
    ProgramRun run = Exec({validate, (prefix_ / "share/applications/velmora.desktop").string()});
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_EQ(run.Out + run.Err, "");
}

TEST_F(InstallTest, TheAppStreamDescriptionPassesAppstreamcliAndNamesTheEntryAndTheVersion) {
    if (!VELMORA_WITH_UI)
        GTEST_SKIP() << "built without the user interface";
    const fs::path metainfo = prefix_ / "share/metainfo/" VELMORA_APPSTREAM_ID ".metainfo.xml";
    const std::string text = ReadFile(metainfo);
    for (const std::string& part :
         {std::string("<id>" VELMORA_APPSTREAM_ID "</id>"),
          std::string("<launchable type=\"desktop-id\">velmora.desktop</launchable>"),
          std::string("<release version=\"") + VELMORA_VERSION + "\"", std::string("<caption>"),
          std::string("<category>Science</category>"),
          std::string("<project_license>GPL-3.0-or-later</project_license>")})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    const std::string appstreamcli = Tool("appstreamcli");
    if (appstreamcli.empty())
        GTEST_SKIP() << "appstreamcli (appstream) is not installed";
    // Without the network: the placeholder addresses are not fetched.
    ProgramRun run = Exec({appstreamcli, "validate", "--pedantic", "--no-net", metainfo.string()});
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
}

// Runs a program found on PATH with the variables set, through env(1).
ProgramRun RunWithEnvironment(const std::vector<std::string>& variables,
                              const std::vector<std::string>& argv) {
    std::vector<std::string> all = {"/usr/bin/env"};
    all.insert(all.end(), variables.begin(), variables.end());
    all.insert(all.end(), argv.begin(), argv.end());
    return RunProgram(all, {.Unset = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}});
}

struct MimeCase {
    const char* Name;
    std::string Bytes;
    const char* Type;
};

// A NetCDF classic file as the NetCDF library writes it: the magic "CDF\1",
// no records, one dimension "time", no attributes, no variables.
const std::string kNetCdfClassic("CDF\1"
                                 "\0\0\0\0"
                                 "\0\0\0\x0a\0\0\0\1\0\0\0\4time\0\0\0\0"
                                 "\0\0\0\0\0\0\0\0"
                                 "\0\0\0\0\0\0\0\0",
                                 44);
// A NetCDF-4 file begins with the HDF5 signature and its superblock version.
const std::string kNetCdf4("\x89HDF\r\n\x1a\n\0\0\0\0\0\x08\x08\0", 16);

// The installed file type, in one database with the shared types that claim
// the same names (as in /usr/share/mime once the package is installed), as
// GIO (the file managers' type finder) reads it: NC programs by those names
// are text/x-gcode and Velmora opens them, while NetCDF data named *.nc
// stays NetCDF (the globs weigh the same, so the content decides).
TEST_F(InstallTest, NcProgramsAreTextXGcodeAndNetCdfDataStaysNetCdf) {
    if (!VELMORA_WITH_UI)
        GTEST_SKIP() << "built without the user interface";
    for (const char* tool : {"xdg-mime", "update-mime-database", "update-desktop-database"})
        if (Tool(tool).empty())
            GTEST_SKIP() << tool << " is not installed";
    if (Tool("gio").empty())
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    const fs::path share = prefix_ / "share";
    const fs::path shared = "/usr/share/mime/packages/freedesktop.org.xml";
    if (!fs::exists(shared))
        GTEST_SKIP() << shared << " (shared-mime-info) is not installed";
    fs::copy_file(shared, share / "mime/packages/freedesktop.org.xml",
                  fs::copy_options::overwrite_existing);
    ProgramRun mime = Exec({Tool("update-mime-database"), (share / "mime").string()});
    ASSERT_EQ(mime.Status, 0) << mime.Err;
    ProgramRun desktop = Exec({Tool("update-desktop-database"), (share / "applications").string()});
    ASSERT_EQ(desktop.Status, 0) << desktop.Err;
    fs::create_directories(prefix_ / "config");
    const std::vector<std::string> environment = {
        "XDG_CURRENT_DESKTOP=X-Generic",
        "XDG_DATA_DIRS=" + share.string(),
        "XDG_DATA_HOME=" + (prefix_ / "data-home").string(),
        "XDG_CONFIG_HOME=" + (prefix_ / "config").string(),
        "XDG_CONFIG_DIRS=" + (prefix_ / "config").string(),
        "GIO_USE_VFS=local"};

    const std::vector<MimeCase> cases = {{"plate.nc", "%\nG90\nG01 X1 Y1\nM30\n", "text/x-gcode"},
                                         {"PLATE.NC", "G01 X1\n", "text/x-gcode"},
                                         {"windows.nc", "%\r\nG01 X1\r\nM30\r\n", "text/x-gcode"},
                                         {"ring.ngc", "G01 X1\n", "text/x-gcode"},
                                         {"ring.tap", "G01 X1\n", "text/x-gcode"},
                                         {"sea-surface.nc", kNetCdfClassic, "application/x-netcdf"},
                                         {"sea-surface-4.nc", kNetCdf4, "application/x-netcdf"}};
    for (const MimeCase& c : cases) {
        const fs::path file = prefix_ / c.Name;
        std::ofstream(file, std::ios::binary) << c.Bytes;
        ProgramRun type = RunWithEnvironment(
            environment, {"gio", "info", "-a", "standard::content-type", file.string()});
        EXPECT_EQ(type.Status, 0) << c.Name << type.Err;
        EXPECT_NE(type.Out.find(std::string("standard::content-type: ") + c.Type + "\n"),
                  std::string::npos)
            << c.Name << "\n"
            << type.Out;
    }
    ProgramRun handler =
        RunWithEnvironment(environment, {"xdg-mime", "query", "default", "text/x-gcode"});
    EXPECT_EQ(handler.Status, 0) << handler.Err;
    EXPECT_EQ(handler.Out, "velmora.desktop\n");
}

// Installed straight into a prefix, the file type and the desktop entry are
// registered there at once (the prefix's MIME and desktop databases).
TEST_F(InstallTest, TheInstallRegistersTheFileTypeInThePrefix) {
    if (!VELMORA_WITH_UI)
        GTEST_SKIP() << "built without the user interface";
    for (const char* tool : {"update-mime-database", "update-desktop-database"})
        if (Tool(tool).empty())
            GTEST_SKIP() << tool << " is not installed";
    EXPECT_NE(ReadFile(prefix_ / "share/mime/globs2").find("text/x-gcode:*.nc"), std::string::npos);
    EXPECT_NE(ReadFile(prefix_ / "share/applications/mimeinfo.cache")
                  .find("text/x-gcode=velmora.desktop;"),
              std::string::npos);
}

// The uninstall target removes every file an install listed in its manifest
// and takes the file type out of the prefix's databases again. (The build's
// own manifest is shared by every install of this build, so this test lists
// its own install's files.)
TEST_F(InstallTest, UninstallRemovesTheInstalledFilesAndTheFileType) {
    if (!VELMORA_WITH_UI)
        GTEST_SKIP() << "built without the user interface";
    if (Tool("update-mime-database").empty())
        GTEST_SKIP() << "update-mime-database is not installed";
    const fs::path prefix = prefix_ / "to-uninstall";
    ProgramRun install =
        Exec({VELMORA_CMAKE, "--install", VELMORA_BINARY_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.Status, 0) << install.Err;
    ASSERT_NE(ReadFile(prefix / "share/mime/globs2").find("text/x-gcode"), std::string::npos);
    // What the install rules put there: the databases it made are not theirs.
    std::vector<fs::path> installed;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        const std::string path = entry.path().string();
        const bool database = (path.find("/share/mime/") != std::string::npos &&
                               path.find("/share/mime/packages/") == std::string::npos) ||
                              entry.path().filename() == "mimeinfo.cache";
        if (entry.is_regular_file() && !database)
            installed.push_back(entry.path());
    }
    ASSERT_GT(installed.size(), 10u);
    const fs::path manifest = prefix_ / "to-uninstall-manifest.txt";
    {
        std::ofstream out(manifest);
        for (const fs::path& file : installed)
            out << file.string() << "\n";
    }
    ProgramRun uninstall =
        Exec({VELMORA_CMAKE, "-DMANIFEST=" + manifest.string(),
              "-DREGISTER_SCRIPT=" VELMORA_PACKAGING "/UpdateDesktopDatabases.cmake", "-P",
              VELMORA_PACKAGING "/Uninstall.cmake"});
    ASSERT_EQ(uninstall.Status, 0) << uninstall.Out << uninstall.Err;
    for (const fs::path& file : installed)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_FALSE(fs::exists(prefix / "share/doc/velmora")) << "the empty folder stays";
    EXPECT_EQ(ReadFile(prefix / "share/mime/globs2").find("text/x-gcode"), std::string::npos);
}

// The demo's sample jobs are shipped as examples, and the man pages name them.
TEST_F(InstallTest, TheSampleJobsAreShippedAsExamplesThatTheManPagesName) {
    for (const char* sample : {"nameplate.nc", "ring.nc"}) {
        const fs::path example = prefix_ / "share/doc/velmora/examples" / sample;
        ASSERT_TRUE(fs::is_regular_file(example)) << example;
        EXPECT_EQ(ReadFile(example), ReadFile(fs::path(VELMORA_SAMPLES) / sample)) << sample;
    }
    for (const std::string& program : Programs()) {
        const std::string page = Gunzip(prefix_ / "share/man/man1" / (program + ".1.gz"));
        EXPECT_NE(page.find("/usr/share/doc/velmora/examples/"), std::string::npos) << program;
    }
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

// Without any display Velmora says what it needs and what works from a
// terminal instead, and ends with status 1 (no window system to abort in);
// a platform named in QT_QPA_PLATFORM is still taken (the tests' offscreen).
TEST_F(InstallTest, VelmoraWithoutADisplayNamesTheDesktopItNeeds) {
    if (!VELMORA_WITH_UI)
        GTEST_SKIP() << "built without the windows";
    ProgramRun run = Exec({Installed("velmora"), "20x10 FT1 50 0 0"});
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(run.Err, "Velmora needs a graphical desktop (DISPLAY or WAYLAND_DISPLAY is not set); "
                       "velmora-job does the same work from a terminal\n");
    EXPECT_EQ(run.Out, "");

    // A platform named in QT_QPA_PLATFORM wins: here one that does not
    // exist, so Qt itself ends the program naming it.
    const std::string home = (prefix_ / "no-display-home").string();
    ProgramRun named = RunProgram(
        {Installed("velmora")},
        {.Environment = std::vector<std::string>{"PATH=/usr/bin:/bin", "VELMORA_HOME=" + home,
                                                 "QT_QPA_PLATFORM=velmora-no-such-platform"}});
    EXPECT_NE(named.Status, 0);
    EXPECT_NE(named.Err.find("velmora-no-such-platform"), std::string::npos) << named.Err;
    EXPECT_EQ(named.Err.find("needs a graphical desktop"), std::string::npos) << named.Err;
}

// With an X display named, Velmora asks for the X11 platform itself, also in
// a Wayland session (here with no server behind either name, so Qt says
// which platform it tried).
TEST_F(InstallTest, VelmoraWithAnXDisplayTakesTheX11Platform) {
    if (!VELMORA_WITH_UI)
        GTEST_SKIP() << "built without the windows";
    const std::string home = (prefix_ / "x11-home").string();
    ProgramRun run =
        RunProgram({Installed("velmora")},
                   {.Environment = std::vector<std::string>{
                        "PATH=/usr/bin:/bin", "VELMORA_HOME=" + home, "DISPLAY=:65000",
                        "WAYLAND_DISPLAY=velmora-no-such-wayland", "XDG_SESSION_TYPE=wayland"}});
    EXPECT_NE(run.Status, 0);
    EXPECT_NE(run.Err.find("\"xcb\""), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("wayland\""), std::string::npos) << run.Err;
}

// The scripted operator actions of the end-to-end tests answer every message
// box, the warning to stop the machine included: the installed program must
// hold none of them, and the test build of velmora is not installed.
TEST_F(InstallTest, TheInstalledVelmoraHoldsNoTestDriver) {
    if (!VELMORA_WITH_UI)
        GTEST_SKIP() << "built without the windows";
    const std::string program = ReadFile(Installed("velmora"));
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.find("VELMORA_TEST_ACTIONS"), std::string::npos);
    EXPECT_FALSE(fs::exists(Installed("velmora-scripted")));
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
    EXPECT_EQ(names, (std::vector<std::string>{"build", "close-all", "info", "log", "notify",
                                               "preview", "send", "help"}));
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
        ExpectSameBytes(installed.Out, reference.Out, c.File);
    }
}

// The Debian package made by CPack from the same install rules: named after
// the project, holding the programs, depending on Debian's own Qt packages.
TEST_F(InstallTest, TheDebianPackageHoldsTheProgramsAndDependsOnDebiansQt) {
    const std::string deb = MakePackage();
    ASSERT_NE(deb, "");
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
        for (const char* qt :
             {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libqt6svg6"})
            depends.push_back(qt);
    for (const std::string& package : depends)
        EXPECT_NE(fields.Out.find(" " + package + " (>= "), std::string::npos) << package << "\n"
                                                                               << fields.Out;
    // The xcb platform plugin is in libqt6gui6; qt6-qpa-plugins holds only others.
    EXPECT_EQ(fields.Out.find("qt6-qpa-plugins"), std::string::npos) << fields.Out;

    ProgramRun contents = Exec({"/usr/bin/dpkg-deb", "-c", deb});
    ASSERT_EQ(contents.Status, 0) << contents.Err;
    for (const std::string& program : Programs())
        EXPECT_NE(contents.Out.find(" ./usr/bin/" + program + "\n"), std::string::npos)
            << program << "\n"
            << contents.Out;
}

// Debian's package checker finds no error and no warning (the package's
// override file answers the tags that are meant, each with its reason).
TEST_F(InstallTest, TheDebianPackagePassesLintian) {
    const std::string lintian = Tool("lintian");
    if (lintian.empty())
        GTEST_SKIP() << "lintian is not installed";
    const std::string deb = MakePackage();
    ASSERT_NE(deb, "");
    ProgramRun run = Exec({lintian, "--fail-on", "error,warning", deb});
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_EQ(LinesStartingWith(run.Out + run.Err, {"E: ", "W: "}), std::vector<std::string>{})
        << run.Out;
}

// The maintainer comes from the build's settings, the changelog's newest
// entry is this version, and the copyright file is in Debian's
// machine-readable format.
TEST_F(InstallTest, ThePackageNamesItsMaintainerVersionAndCopyright) {
    const std::string deb = MakePackage();
    ASSERT_NE(deb, "");
    ProgramRun fields = Exec({"/usr/bin/dpkg-deb", "-f", deb, "Maintainer"});
    ASSERT_EQ(fields.Status, 0) << fields.Err;
    EXPECT_EQ(fields.Out, std::string(VELMORA_MAINTAINER) + "\n");

    const std::string changelog = Gunzip(prefix_ / "share/doc/velmora/changelog.gz");
    EXPECT_EQ(changelog.rfind(std::string("velmora (") + VELMORA_VERSION + ") ", 0), 0u)
        << changelog;
    EXPECT_NE(changelog.find(std::string("\n -- ") + VELMORA_MAINTAINER + "  "), std::string::npos)
        << changelog;

    const std::string copyright = ReadFile(prefix_ / "share/doc/velmora/copyright");
    EXPECT_EQ(
        copyright.rfind(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
        0u);
    for (const char* field : {"\nFiles: *\n", "\nCopyright: ", "\nLicense: GPL-3+\n",
                              "/usr/share/common-licenses/GPL-3"})
        EXPECT_NE(copyright.find(field), std::string::npos) << field;
}

// Whoever builds, whatever their umask: the installed folders and files, and
// those of the .deb, get their modes from the install rules. With umask 000
// every folder would otherwise be writable by every user; with umask 077 no
// other user could enter one (and lintian reports non-standard-dir-perm).
class InstallModesTest : public InstallTest, public testing::WithParamInterface<mode_t> {};

TEST_P(InstallModesTest, ModesComeFromTheInstallRulesNotFromTheUmask) {
    const std::string name = "umask" + std::to_string(GetParam());
    const fs::path prefix = prefix_ / name;
    const fs::path out = prefix_ / ("package-" + name);
    const mode_t saved = umask(GetParam());
    ProgramRun install =
        Exec({VELMORA_CMAKE, "--install", VELMORA_BINARY_DIR, "--prefix", prefix.string()});
    ProgramRun cpack = Exec({VELMORA_CPACK, "-G", "DEB", "-B", out.string(), "--config",
                             VELMORA_BINARY_DIR "/CPackConfig.cmake"});
    umask(saved);
    ASSERT_EQ(install.Status, 0) << install.Out << install.Err;
    ASSERT_EQ(cpack.Status, 0) << cpack.Out << cpack.Err;

    int folders = 0;
    auto mode = [](const fs::path& path) {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    EXPECT_EQ(mode(prefix), 0755u) << "a prefix the install made";
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (entry.is_directory()) {
            EXPECT_EQ(mode(entry.path()), 0755u) << entry.path();
            ++folders;
        } else {
            const mode_t expected = entry.path().parent_path().filename() == "bin" ? 0755 : 0644;
            EXPECT_EQ(mode(entry.path()), expected) << entry.path();
        }
    }
    EXPECT_GT(folders, 3);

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
        // "drwxr-xr-x root/root 0 date time ./usr/"
        ASSERT_GE(line.size(), 10u) << line;
        if (line[0] == 'd')
            EXPECT_EQ(line.substr(0, 10), "drwxr-xr-x") << line;
        else
            EXPECT_TRUE(line.rfind("-rw-r--r--", 0) == 0 || line.rfind("-rwxr-xr-x", 0) == 0)
                << line;
    }
    const std::string lintian = Tool("lintian");
    if (lintian.empty())
        return;
    ProgramRun report = Exec({lintian, "--no-cfg", "--tags", "non-standard-dir-perm", deb});
    EXPECT_EQ(LinesStartingWith(report.Out, {"E: ", "W: "}), std::vector<std::string>{})
        << report.Out;
}

INSTANTIATE_TEST_SUITE_P(Umasks, InstallModesTest, testing::Values(mode_t{0}, mode_t{077}),
                         [](const auto& info) { return "Umask" + std::to_string(info.param); });

} // namespace
