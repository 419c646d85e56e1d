// Runs the velmora-job program on the NC files of tests/data.
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/ReadFile.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// VELMORA_TEST_DATA is a string literal that the compiler joins to "/nc/"; the slash at the end
// lets a file name be appended directly.
const std::string kData = VELMORA_TEST_DATA "/nc/";
const std::string kProgram = VELMORA_BINARY_DIR "/tools/velmora-job/velmora-job";

using ToolRun = ProgramRun;

// Gives each test a fresh folder and a way to run the program as a real process, judged by its
// exit status, standard output and standard error.
class VelmoraJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's final name over the X characters, so pattern has to be a
        // writable array, and dir_ takes it only after the call succeeded.
        char pattern[] = "/tmp/velmora-job-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // GoogleTest calls this after a failed or skipped test too, so an early ASSERT leaves no
    // folder behind.
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program with args; stdin from the file input when given.
    ToolRun Exec(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
        // The program's own path comes first, as in any argv. The default input /dev/null is
        // refused as NC text, so a test that passes "-" as FILE has to name a real input.
        std::vector<std::string> argv = {kProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, {.InputFile = input});
    }

    fs::path dir_;
};

// One build call and the stored job it must reproduce. Two cases may share an expected file, which
// shows that two ways of giving the same settings agree.
struct GoldenRun {
    const char* name;
    std::vector<std::string> args; // the file is appended
    const char* file;
    const char* expected; // .job in tests/data/nc
};

void PrintTo(const GoldenRun& c, std::ostream* os) { *os << c.name; }

class BuildGoldenTest : public VelmoraJobTest, public ::testing::WithParamInterface<GoldenRun> {};

// err without the lines that warn of the check's findings (a golden job
// that leaves its plate still builds as before).
std::string WithoutCheckWarnings(const std::string& err) {
    // Only lines holding ": check: " are dropped. Any other message survives, with its line break
    // put back, and makes the comparison with the empty text fail.
    std::istringstream lines(err);
    std::string line, rest;
    while (std::getline(lines, line))
        if (line.find(": check: ") == std::string::npos)
            rest += line + "\n";
    return rest;
}

// The two nameplate cases must give the same bytes although one says ZK-9, Slope and 1 where the
// other says 0, 2 and Cutting. So a name and its number, as well as "--feed=20mm/s" and "--feed
// 20mm/s", have to mean the same. The ring-zk7 pair does this for settings given by options and by
// the header.
TEST_P(BuildGoldenTest, WritesTheJobBytes) {
    std::vector<std::string> args = {"build"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    args.push_back(kData + GetParam().file);
    ToolRun run = Exec(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(WithoutCheckWarnings(run.Err), "");
    // The whole output is compared, line breaks included, so a job that differs only in CR LF
    // fails.
    EXPECT_EQ(run.Out, ReadFile(kData + GetParam().expected));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, BuildGoldenTest,
    ::testing::Values(
        GoldenRun{"Nameplate",
                  {"--model", "ZK-9", "--vise", "flat", "--measure", "Slope", "--method", "1",
                   "--coolant", "1", "--feed=20mm/s", "--dwell-on", "1.5", "--dwell-off", "2"},
                  "nameplate.nc", "nameplate.job"},
        GoldenRun{"NameplateWithFlatHeader",
                  {"--model", "0", "--measure", "2", "--method", "Cutting", "--coolant", "1",
                   "--feed", "20mm/s", "--dwell-on", "1.5", "--dwell-off", "2"},
                  "plate-header.dat", "nameplate.job"},
        GoldenRun{"RingZk7",
                  {"--model", "1", "--vise", "Rotary", "--measure", "N/A", "--method", "0",
                   "--feed", "8mm/s", "--ring-size", "57", "--ring-diameter", "18.2"},
                  "ring-zk7.nc", "ring-zk7.job"},
        // A rotary header gives vise, ring size, ring diameter and measurement.
        GoldenRun{"RingZk7FromHeader",
                  {"--model", "zk-7", "--method", "Engraving", "--feed", "8mm/s"},
                  "ring-header.dat", "ring-zk7.job"},
        GoldenRun{"RingInside",
                  {"--model", "1", "--vise", "3", "--measure", "0", "--method", "1", "--feed",
                   "8mm/s", "--ring-size", "57", "--ring-diameter", "18.2"},
                  "ring-inside.nc", "ring-inside.job"},
        GoldenRun{"RingBl40",
                  {"--model", "BL-40", "--vise", "2", "--measure", "0", "--method", "0", "--feed",
                   "10mm/s", "--ring-size", "62.8", "--ring-diameter", "20"},
                  "ring-bl40.nc", "ring-bl40.job"}),
    CaseName());
// clang-format on

TEST_F(VelmoraJobTest, DefaultsFromTheHeader) {
    // Only the file is given, so the ring size of 57 comes from its header. Lengths around the
    // ring turn into degrees at 360 / 57 per mm: a start at 2 mm gives A12.6316 and a width of 11
    // mm gives J69.4737, while the height stays I5 in mm.
    ToolRun rotary = Exec({"build", kData + "ring-header.dat"});
    EXPECT_EQ(rotary.Status, 0);
    // No model: the H5 set-up of every model but the ZK-7; no method: spindle on.
    const std::string head = "!VB0;H5 X1 A12.6316 I5 J69.4737 K0 Z0 P1\r\n"
                             "H5 X1 A12.6316 I5 J69.4737 K0 Z1 P0\r\nM03\r\nG21\r\n";
    // substr stops at the end of a shorter output, so a job that breaks off early shows as a
    // difference and throws nothing.
    EXPECT_EQ(rotary.Out.substr(0, head.size()), head);
    ToolRun flat = Exec({"build", kData + "plate-header.dat"});
    EXPECT_EQ(flat.Status, 0);
    // The sixteen characters count each CR and LF as one, so the expected text ends inside the
    // third block.
    EXPECT_EQ(flat.Out.substr(0, 16), "!VA;M03\r\nG90\r\nG2");
    EXPECT_NE(flat.Out.find("F2\r\n"), std::string::npos); // feed "2mm/s"
    // A rotary vise asked for a flat job has no ring size.
    ToolRun noRing = Exec({"build", "--vise", "2", kData + "plate-header.dat"});
    // Status 1 means that the command line was well formed but the job could not be made; a
    // mistake in the command line itself gives 2.
    EXPECT_EQ(noRing.Status, 1);
    EXPECT_NE(noRing.Err.find("ring size"), std::string::npos);
}

TEST_F(VelmoraJobTest, ShortHeaderWarnsAndDefaultsAsWithoutFields) {
    ToolRun run = Exec({"build", kData + "short-header.dat"});
    EXPECT_EQ(run.Status, 0);
    // The warning goes to standard error while the job still goes to standard output, so a caller
    // who pipes the job gets it unmixed and sees status 0.
    EXPECT_NE(run.Err.find("fewer than five job fields"), std::string::npos);
    EXPECT_EQ(run.Out.substr(0, 9), "!VA;M03\r\n");
}

TEST_F(VelmoraJobTest, StandardInputAndOutputFile) {
    // The last argument "-" makes the program read its standard input, which Exec connects to
    // nameplate.nc. With -o naming a file, the job may not appear on standard output as well.
    const std::string out = (dir_ / "job.out").string();
    ToolRun run =
        Exec({"build",    "--model",     "0",         "--vise", "0",      "--measure", "2",
              "--method", "1",           "--coolant", "1",      "--feed", "20mm/s",    "--dwell-on",
              "1.5",      "--dwell-off", "2",         "-o",     out,      "-"},
             kData + "nameplate.nc");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(ReadFile(out), ReadFile(kData + "nameplate.job"));
}

// -o by what the name is: a device or FIFO written in place (never replaced
// by a file), "-" and /dev/stdout standard output, a regular file renamed
// into place, a dangling link refused with nothing made.
TEST_F(VelmoraJobTest, OutputGoesWhereTheNameLeadsAndDevicesStayDevices) {
    const std::string job = ReadFile(kData + "nameplate.job");
    const std::vector<std::string> jobArgs = {
        "--model",   "0", "--vise", "0",      "--measure",  "2",   "--method",    "1",
        "--coolant", "1", "--feed", "20mm/s", "--dwell-on", "1.5", "--dwell-off", "2"};
    // Each call builds the same job and changes only the target, so every successful target below
    // is compared with the same bytes in job.
    auto build = [&](const std::string& out) {
        std::vector<std::string> args = {"build"};
        args.insert(args.end(), jobArgs.begin(), jobArgs.end());
        args.insert(args.end(), {"-o", out, kData + "nameplate.nc"});
        return Exec(args);
    };
    struct stat info {};

    ToolRun toNull = build("/dev/null");
    EXPECT_EQ(toNull.Status, 0) << toNull.Err;
    // lstat looks at the name itself and follows no link. A program that wrote a new file and
    // renamed it over the name would leave something other than a character device here.
    ASSERT_EQ(lstat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    // Both names have to lead to the output that RunProgram collects, and neither may produce a
    // file called by that name.
    for (const char* standardOutput : {"-", "/dev/stdout"}) {
        ToolRun run = build(standardOutput);
        EXPECT_EQ(run.Status, 0) << standardOutput << ": " << run.Err;
        EXPECT_EQ(run.Out, job) << standardOutput;
    }

    const std::string fifo = (dir_ / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader has to be started before the build: a FIFO opened for writing alone waits for a
    // reader, or fails at once when opened without blocking.
    ChildProcess reader({"cat", fifo}, {.SearchPath = true});
    ToolRun toFifo = build(fifo);
    EXPECT_EQ(toFifo.Status, 0) << toFifo.Err;
    // cat ends when the writing end is closed, so its output is the whole job and not just a first
    // part.
    EXPECT_EQ(reader.Finish().Out, job);
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    const std::string dangling = (dir_ / "dangling").string();
    ASSERT_EQ(symlink((dir_ / "nowhere").c_str(), dangling.c_str()), 0);
    ToolRun toDangling = build(dangling);
    EXPECT_EQ(toDangling.Status, 1);
    EXPECT_NE(toDangling.Err.find("it is a link to a file that does not exist"), std::string::npos)
        << toDangling.Err;
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));

    const std::string file = (dir_ / "job.bin").string();
    ASSERT_EQ(build(file).Status, 0);
    EXPECT_EQ(ReadFile(file), job);
    // The three entries are pipe, dangling and job.bin. A temporary file left over from renaming
    // the job into place would be a fourth.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

// When the folder where the windows are found cannot be used, notify says
// so instead of only that no window was told.
TEST_F(VelmoraJobTest, NotifySaysWhyNoWindowCanBeReached) {
    // The name ends in the effective user id. The folder is made beforehand so that the program
    // meets it with the mode and the owner that the test has chosen.
    const std::string folder = (dir_ / ("velmora-" + std::to_string(geteuid()))).string();
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ChildOptions options;
    // With XDG_RUNTIME_DIR gone the program is left with TMPDIR, which env sets to the test's own
    // folder. A window running in the session of whoever starts the tests is thus never told.
    options.Unset = {"XDG_RUNTIME_DIR", "TMPDIR"};
    std::vector<std::string> argv = {"/usr/bin/env", "TMPDIR=" + dir_.string(), kProgram, "notify"};

    // Set by chmod, which the umask does not touch. Mode 0755 lets others list and enter the
    // folder but not write to it, and that already has to be refused.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ProgramRun open = RunProgram(argv, options);
    EXPECT_EQ(open.Status, 1);
    EXPECT_EQ(open.Err, "velmora-job: no running Velmora window was told: other users may use "
                        "the folder " +
                            folder + ", so no window of yours can be reached there\n");

    // The check of the mode has run by now, so skipping here leaves out only the part about the
    // owner.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the folder to another user needs root";
    // Back to 0700 before the owner changes, so that the owner is the only thing left to object to
    // and the message has to name it.
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    ProgramRun theirs = RunProgram(argv, options);
    EXPECT_EQ(theirs.Status, 1);
    EXPECT_EQ(theirs.Err, "velmora-job: no running Velmora window was told: the folder " + folder +
                              " belongs to another user, so no window of yours can be reached "
                              "there\n");
}

TEST_F(VelmoraJobTest, RefusedJobWritesNothing) {
    const fs::path out = dir_ / "job.out";
    ToolRun run = Exec({"build", "-o", out.string(), kData + "refused.nc"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(run.Err.find("Line 3 "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("(\"ENGRAVE TEXT\")"), std::string::npos) << run.Err;
    // info reads the same text by the same rules, so it has to stop at the same line and print no
    // half report.
    ToolRun info = Exec({"info", kData + "refused.nc"});
    EXPECT_EQ(info.Status, 1);
    EXPECT_EQ(info.Out, "");
    EXPECT_NE(info.Err.find("Line 3 "), std::string::npos) << info.Err;
}

TEST_F(VelmoraJobTest, Info) {
    // Extents count fifty to the millimetre, lowest X and Y before highest: X-3 gives -150 and Y7
    // gives 350, while !ZZ100,200 stands as it is. X10 Y5 is the first of the three points and
    // sets no bound, or the highest X would be 500. The size follows as (100 + 150) / 50 = 5 by
    // (350 - 200) / 50 = 3, and the centre is the middle of the same box.
    ToolRun run = Exec({"info", kData + "plate.nc"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // G00 X0 Y0, G01 X10 Y5, G01 X-3 Y7, !ZZ100,200,300: the first point never counts.
    EXPECT_EQ(run.Out, "points 3\n"
                       "extents -150 200 100 350\n"
                       "size 5 3\n"
                       "centre -0.5 5.5\n"
                       "bytes 62\n"
                       "blocks 5\n"
                       "mode G01\n"
                       "units mm\n"
                       "job none\n");
    ToolRun ring = Exec({"info", "-"}, kData + "ring-header.dat");
    EXPECT_EQ(ring.Status, 0);
    // The arc of line 8 records its end point too.
    EXPECT_NE(ring.Out.find("points 10\nextents 100 50 650 300\nsize 11 5\n"), std::string::npos);
    // Searched for as one piece, so the three lines must follow one another in this order.
    EXPECT_NE(ring.Out.find("job rotary\nring-size 57\nring-diameter 18.2\n"), std::string::npos);
    // A "%" line before the first word is passed over, as the interpreter does:
    // the ten N blocks are counted.
    ToolRun marked = Exec({"info", kData + "linuxcnc-rounded.ngc"});
    EXPECT_EQ(marked.Status, 0) << marked.Err;
    EXPECT_NE(marked.Out.find("bytes 200\nblocks 10\n"), std::string::npos) << marked.Out;
}

// A job with its plate or ring, and what build, send and info make of it.
struct CheckRun {
    const char* name;
    std::vector<std::string> args; // the file is appended
    std::string header;            // the job fields' line
    // 0 when the job is written and 3 when the check refuses it, which keeps a refusal apart from
    // the general failure 1 and the usage mistake 2.
    int status;
    std::string err; // on standard error after "velmora-job: ", JOB for the file; "" for nothing
};

void PrintTo(const CheckRun& c, std::ostream* os) { *os << c.name; }

class CheckExitTest : public VelmoraJobTest, public ::testing::WithParamInterface<CheckRun> {};

// The cut from X 5 to X 45 mm: on a 50x20 plate, off a 40x20 one.
const std::string kWideCut = "G00 X5 Y5\nG01 X5 Y5 F600\nX5 Y5\nX45 Y15\nG00 X0 Y0\n";
const std::string kOffSentence = "check: The job reaches X = 45.0 mm; the plate is 40 mm wide.\n";

TEST_P(CheckExitTest, ExitsAsTheCheckAndItsOptionSay) {
    const CheckRun& c = GetParam();
    const fs::path file = dir_ / "job.dat";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the program starts.
    std::ofstream(file, std::ios::binary) << c.header << "\n" << kWideCut;
    std::vector<std::string> args = c.args;
    args.push_back(file.string());
    ToolRun run = Exec(args);
    EXPECT_EQ(run.Status, c.status) << run.Err;
    // The program's prefix is added once here, for the first line. Cases that expect several lines
    // carry the prefix of the later ones in their own text.
    std::string err = c.err.empty() ? "" : "velmora-job: " + c.err;
    // A case may name the file more than once, three times for the ring, so replacing goes on
    // until none is found.
    for (std::size_t at; (at = err.find("JOB")) != std::string::npos;)
        err.replace(at, 3, file.string());
    EXPECT_EQ(run.Err, err);
    // A refused job writes nothing; a warned one is written whole.
    EXPECT_EQ(run.Out.empty(), c.status != 0);
}

// The cut reaches X 45, which decides the flat cases: it fits a width of 50 and leaves one of 40.
// That finding is a warning by itself and a refusal with --check. A plate size of N/A gives
// nothing to compare with and passes. On the ring the text takes 45 - 5 = 40 mm, more than the 30
// mm around it.
INSTANTIATE_TEST_SUITE_P(
    Runs, CheckExitTest,
    ::testing::Values(
        CheckRun{"FitsWithCheck", {"build", "--check"}, "^50x20 D 0 0 0", 0, ""},
        CheckRun{"OffWithoutCheckWarns",
                 {"build"},
                 "^40x20 D 0 0 0",
                 0,
                 "warning: JOB: " + kOffSentence},
        CheckRun{"OffWithCheckIsRefused",
                 {"build", "--check"},
                 "^40x20 D 0 0 0",
                 3,
                 "JOB: " + kOffSentence + "velmora-job: JOB: job refused by the check\n"},
        CheckRun{"NoPlateSizeIsNotChecked", {"build", "--check"}, "^N/A D 0 0 0", 0, ""},
        CheckRun{"RingOverlapIsRefused",
                 {"build", "--check", "--ring-size", "30"},
                 "^ring D 30 1 9.5",
                 3,
                 "JOB: check: The text is 40.0 mm long around the ring; the ring is 30.0 mm "
                 "around, so its ends overlap.\n"
                 // The rapid back to X 0 turns the ring by 50 / 30 of a turn.
                 "velmora-job: JOB: check: The rewrite turns the ring to A = 600.0 degrees, "
                 "beyond one turn.\nvelmora-job: JOB: job refused by the check\n"}),
    CaseName());

TEST_F(VelmoraJobTest, InfoPrintsTheCheck) {
    const fs::path off = dir_ / "off.dat";
    std::ofstream(off, std::ios::binary) << "^40x20 D 0 0 0\n" << kWideCut;
    // info only reports, so a finding leaves its status at 0. The findings belong to the report on
    // standard output and start their lines without the program's name, which the leading line
    // break in the expected text checks. The measurement is a second finding, at the cut's far X
    // and near Y.
    ToolRun run = Exec({"info", "--measure", "Height", off.string()});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("\n" + kOffSentence +
                           "check: The surface measurement probes X = 45.0 mm, Y = 5.0 mm, off "
                           "the 40 x 20 mm plate.\n"),
              std::string::npos)
        << run.Out;
    const fs::path fits = dir_ / "fits.dat";
    std::ofstream(fits, std::ios::binary) << "^50x20 D 0 0 0\n" << kWideCut;
    EXPECT_NE(Exec({"info", fits.string()}).Out.find("\ncheck: passed\n"), std::string::npos);
    // Nothing to check against: no check line.
    EXPECT_EQ(Exec({"info", kData + "plate.nc"}).Out.find("check"), std::string::npos);
}

TEST_F(VelmoraJobTest, LogShowsARefusedJobAsATableAndAsJson) {
    // Set in this process and inherited by each program it runs. The log therefore starts empty
    // inside the test's folder, and the log of the user who runs the tests is neither read nor
    // changed.
    ScopedEnv state("XDG_STATE_HOME", (dir_ / "state").string());
    // The first line break is also the last character, so the output is exactly one line.
    EXPECT_EQ(Exec({"log"}).Out.find("\n"), Exec({"log"}).Out.size() - 1) << "a header only";
    EXPECT_EQ(Exec({"log", "--json"}).Out, "[\n]\n");
    const fs::path off = dir_ / "off.dat";
    std::ofstream(off, std::ios::binary) << "^40x20 D 0 0 0\n" << kWideCut;
    // Refused before any port is looked at: no machine needed.
    EXPECT_EQ(Exec({"send", "--check", "--port", "COM9", "--model", "ZK-7", off.string()}).Status,
              3);
    ToolRun table = Exec({"log"});
    EXPECT_EQ(table.Status, 0) << table.Err;
    // rfind from position 0 can match only at the very start, so this asks whether the table
    // begins with its heading.
    EXPECT_EQ(table.Out.rfind("STARTED ", 0), 0u) << table.Out;
    EXPECT_NE(table.Out.find(" COM9 "), std::string::npos) << table.Out;
    EXPECT_NE(table.Out.find(" ZK-7 "), std::string::npos) << table.Out;
    EXPECT_NE(table.Out.find(" refused by the check\n"), std::string::npos) << table.Out;
    ToolRun json = Exec({"log", "--json"});
    // The entry names the file by the full path given to send, so the same path has to be found
    // here.
    EXPECT_NE(json.Out.find("\"source\": \"" + off.string() + "\""), std::string::npos) << json.Out;
    EXPECT_NE(json.Out.find("\"result\": \"refused\""), std::string::npos) << json.Out;
    // A refusal by the check comes before anything is sent, and the log has to show that no byte
    // went out.
    EXPECT_NE(json.Out.find("\"sent\": 0,"), std::string::npos) << json.Out;
    EXPECT_EQ(Exec({"log", "--all"}).Status, 2);
}

TEST_F(VelmoraJobTest, UsageAndFailures) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* inErr; // part of standard error ("" for none expected)
    };
    // Mistakes in the command line give 2 and files that cannot be read give 1, so a script can
    // tell them apart. "57mm" is refused although --feed takes a unit: a ring size has to be a
    // bare number. The option -o is known to build, yet info has to turn it down instead of
    // ignoring it.
    const Case cases[] = {
        {{}, 2, "Usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"build"}, 2, "expected one FILE"},
        {{"build", "a.nc", "b.nc"}, 2, "expected one FILE"},
        {{"build", "--model", "9", kData + "plate.nc"}, 2, "bad value '9' for --model"},
        {{"build", "--coolant", "yes", kData + "plate.nc"}, 2, "0 or 1"},
        {{"build", "--ring-size", "57mm", kData + "plate.nc"}, 2, "--ring-size"},
        {{"build", "--feed"}, 2, "needs a value"},
        {{"build", "--colour", "red", kData + "plate.nc"}, 2, "unknown option"},
        {{"info", "--colour", "red", kData + "plate.nc"}, 2, "unknown option"},
        {{"info", "-o", "out", kData + "plate.nc"}, 2, "not an option of info"},
        {{"build", kData + "missing.nc"}, 1, "missing.nc"},
        {{"info", kData + "missing.nc"}, 1, "missing.nc"},
    };
    for (const Case& c : cases) {
        ToolRun run = Exec(c.args);
        // These cases have no names, so the argument list itself tells which one failed.
        EXPECT_EQ(run.Status, c.status) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.Out, "") << ::testing::PrintToString(c.args);
        EXPECT_NE(run.Err.find(c.inErr), std::string::npos) << run.Err;
    }
    // Help that was asked for is a success and goes to standard output. The usage text that
    // follows a mistake goes to standard error with status 2.
    for (const char* help : {"--help", "-h"}) {
        ToolRun run = Exec({help});
        EXPECT_EQ(run.Status, 0);
        EXPECT_NE(run.Out.find("build"), std::string::npos);
        EXPECT_NE(run.Out.find("info"), std::string::npos);
    }
    ToolRun buildHelp = Exec({"build", "--help"});
    EXPECT_EQ(buildHelp.Status, 0);
    EXPECT_NE(buildHelp.Out.find("--ring-diameter"), std::string::npos);
}

// Small files in the shapes that CAM programs write, with what info finds
// (the first lines of its report) or why the text is refused.
struct FixtureCase {
    const char* file;
    const char* report;  // the first lines of info's report, or "" when refused
    const char* refusal; // part of the message when refused
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class FixtureTest : public VelmoraJobTest, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(FixtureTest, InfoReadsTheMovesOrSaysWhyNot) {
    const FixtureCase& c = GetParam();
    ToolRun run = Exec({"info", kData + c.file});
    // An empty report marks a text that has to be refused; only then is refusal looked at.
    if (c.report[0] != '\0') {
        EXPECT_EQ(run.Status, 0) << run.Err;
        // Only as many characters as the case gives are compared, so the later lines of the report
        // are left open.
        EXPECT_EQ(run.Out.substr(0, std::string(c.report).size()), c.report) << run.Out;
        // No comment reaches the machine: they are the only lower-case text
        // and the only parentheses of these files.
        ToolRun job = Exec({"build", kData + c.file});
        EXPECT_EQ(job.Status, 0) << job.Err;
        EXPECT_NE(job.Out, "");
        // The ASSERT ends the test at the first wrong character; an EXPECT would print the whole
        // job again for each letter of a comment.
        for (char ch : job.Out)
            ASSERT_FALSE((ch >= 'a' && ch <= 'z') || ch == '(') << job.Out;
    } else {
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.refusal), std::string::npos) << run.Err;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, FixtureTest,
    ::testing::Values(
        // G21 and G90 in the starting G01 mode record the origin too.
        FixtureCase{"grbl-square.nc", "points 7\nextents 0 0 1000 500\nsize 20 10\n", ""},
        // The arcs' extreme points widen X to 0..20 mm.
        FixtureCase{"linuxcnc-rounded.ngc", "points 8\nextents 0 250 1000 750\nsize 20 10\n", ""},
        FixtureCase{"linuxcnc-subroutine.ngc", "", "Line 5 of the NC text (\"o100 sub\"): o-words"},
        FixtureCase{"laser-raster.nc", "points 7\nextents 0 0 1500 510\nsize 30 10.2\n", ""},
        // ";" after a blank or at the start of a line starts a comment.
        FixtureCase{"laser-semicolon.nc", "points 2\nextents 250 250 250 250\nsize 0 0\n", ""},
        FixtureCase{"arcs.nc", "points 13\nextents 500 500 3750 1500\nsize 65 20\n", ""},
        // Files in the shapes of laser tools, slicers and CAM posts.
        FixtureCase{"laser-lightburn.gc", "points 7\nextents 0 0 1000 500\nsize 20 10\n", ""},
        FixtureCase{"printer-laser.gcode", "points 9\nextents 0 0 1250 750\nsize 25 15\n", ""},
        FixtureCase{"printer-marlin.gcode", "", "Line 5 of the NC text (\"G28 \"): G28 (a move to a home"},
        FixtureCase{"pcb2gcode-drill.ngc", "points 8\nextents 0 0 1000 750\nsize 20 15\n", ""},
        FixtureCase{"fusion-drill.nc", "", "Line 13 of the NC text (\"G81 X10. Y10. Z-2. R5. F100.\"): G81 (a canned cycle)"},
        // A block without a move straight after an arc (M5, S1000, N1500 M05).
        FixtureCase{"freecad-profile.ngc", "points 10\nextents 0 0 1250 500\nsize 25 10\n", ""},
        FixtureCase{"cambam-engrave.nc", "points 6\nextents 500 500 1250 1000\nsize 15 10\n", ""},
        FixtureCase{"gcodetools-path.ngc", "points 8\nextents 0 0 1250 1000\nsize 25 20\n", ""},
        FixtureCase{"linuxcnc-semicolon.ngc", "points 6\nextents 0 0 1500 600\nsize 30 12\n", ""},
        FixtureCase{"grbl-commands.nc", "", "Line 1 of the NC text (\"$H\"): a grbl command"},
        FixtureCase{"inch.nc", "points 6\nextents 0 0 1905 635\nsize 38.1 12.7\n", ""}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so inch.nc becomes
        // inch_nc. Two files that differ only in other characters would get the same name, which
        // GoogleTest does not accept.
        std::string name = info.param.file;
        // The cast is needed because isalnum is undefined for a negative char.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });
// clang-format on

TEST_F(VelmoraJobTest, FixturesBuildWithoutCommentsAndRotaryNeedsAbsoluteMillimetres) {
    // The whole job is spelled out, so a lost block, a changed feed, a missing line break or a
    // comment left in shows at its place.
    ToolRun flat = Exec({"build", "--model", "3", "--method", "0", kData + "grbl-square.nc"});
    EXPECT_EQ(flat.Status, 0) << flat.Err;
    EXPECT_EQ(flat.Out, "!VA;G21\r\nG90\r\nG0Z5.000\r\nG0X0.000Y0.000\r\nM3S1000\r\n"
                        "G1Z-0.500F2\r\nG1X20.000Y0.000F2\r\nG1X20.000Y10.000\r\n"
                        "G1X0.000Y10.000\r\nG1X0.000Y0.000\r\nG0Z5.000\r\nM5\r\nG0X0Y0\r\nM2\r\n");
    // The same options serve the two refused texts and arcs.nc, so the text alone decides between
    // status 1 and 0. Both kinds of text are accepted by a flat build in the fixture cases, which
    // ties the refusal to the rotary vise.
    const std::vector<std::string> ring = {
        "build", "--model", "1", "--vise", "Rotary", "--ring-size", "60", "--ring-diameter", "19"};
    struct Case {
        const char* file;
        const char* inErr;
    };
    for (const Case& c : {Case{"laser-raster.nc", "Line 7 of the NC text moves by incremental"},
                          Case{"inch.nc", "Line 3 of the NC text moves in inches (G20)"}}) {
        std::vector<std::string> args = ring;
        args.push_back(kData + c.file);
        ToolRun run = Exec(args);
        EXPECT_EQ(run.Status, 1) << c.file;
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.inErr), std::string::npos) << run.Err;
    }
    std::vector<std::string> args = ring;
    args.push_back(kData + "arcs.nc");
    ToolRun arcs = Exec(args);
    EXPECT_EQ(arcs.Status, 0) << arcs.Err;
    // The text of arcs.nc starts at 10 mm and is 65 mm wide. The first and third figures grow with
    // these, as 2166 / 10 and 14083 / 65 both come to about 216.6. The second and fourth are the
    // start at Y 10 and the height of 20 at fifty to the millimetre.
    EXPECT_EQ(arcs.Out.rfind("!VB0;!MA2166,500,14083,1000,0;\r\n", 0), 0u) << arcs.Out;
}

TEST_F(VelmoraJobTest, InputsThatAreNoNcText) {
    const fs::path empty = dir_ / "empty.nc";
    // Opening the stream creates the file, and closing it at once leaves it with no bytes.
    std::ofstream(empty).close();
    const fs::path markers = dir_ / "markers.nc";
    // Neither the job fields' line nor a "%" line counts as a move or command, so this file has to
    // get the same message as the empty one.
    std::ofstream(markers) << "^20x10 FT1 50 0 0\r\n%\r\n%\r\n";
    const fs::path huge = dir_ / "huge.nc"; // sparse: nothing is stored or read
    {
        int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // 1 << 31 is 2147483648, one byte more than the largest size allowed. The shift is done in
        // off_t because it would not fit in an int.
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 31), 0);
        ::close(fd);
    }
    const fs::path header = dir_ / "header.nc";
    // The bad block is the fourth line only if the job fields and the "%" line are counted, so the
    // number in the message has to match what an editor shows.
    std::ofstream(header) << "^20x10 FT1 50 0 0\r\n%\r\nG1 X1\r\nM3 $0 S1\r\n";
    struct Case {
        std::string path;
        const char* inErr;
    };
    const Case cases[] = {
        {empty.string(), "The NC text holds no moves or commands."},
        {markers.string(), "The NC text holds no moves or commands."},
        {huge.string(), "too large: an NC data file may hold at most 2147483647 bytes"},
        {dir_.string(), "is not a file or a pipe"},
        {header.string(), "Line 4 of the NC text"},
    };
    for (const Case& c : cases) {
        // Both commands have to refuse each input alike, and build may not put out the start of a
        // job first.
        for (const char* command : {"info", "build"}) {
            ToolRun run = Exec({command, c.path});
            EXPECT_EQ(run.Status, 1) << command << " " << c.path;
            EXPECT_EQ(run.Out, "");
            EXPECT_NE(run.Err.find(c.inErr), std::string::npos) << run.Err;
        }
    }
    // /dev/null is a character device, as a terminal is, and so neither a file nor a pipe. It has
    // to be refused as such and not taken for an empty text.
    ToolRun terminal = Exec({"info", "-"}, "/dev/null");
    EXPECT_EQ(terminal.Status, 1);
    EXPECT_NE(terminal.Err.find("standard input is not a file or a pipe"), std::string::npos)
        << terminal.Err;
}

TEST_F(VelmoraJobTest, FifoWithoutWriterFailsAtOnce) {
    const fs::path fifo = dir_ / "jobs.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A plain open of a FIFO for reading waits until a writer comes. Here none ever does, so a
    // program that opened it that way would hang the test instead of failing it.
    ToolRun run = Exec({"info", fifo.string()});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("no program writes to this named pipe"), std::string::npos) << run.Err;
}

TEST_F(VelmoraJobTest, FifoWithWriterIsRead) {
    const fs::path fifo = dir_ / "jobs.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // This end both writes and keeps the pipe open until the program has
    // taken the bytes; closing it then gives the program the end of its input.
    int end = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    // On Linux an O_RDWR open of a FIFO succeeds without waiting for another end. O_CLOEXEC closes
    // the child's copy at exec; otherwise the program would itself hold a writing end and never
    // see the end of its input.
    ASSERT_GE(end, 0);
    const std::string text = ReadFile(kData + "plate.nc");
    // Nothing reads yet, so the text has to fit into the pipe's buffer or this write would block
    // for good. The short plate.nc does.
    ASSERT_EQ(::write(end, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    const fs::path out = dir_ / "out.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        // dup2 puts this file in the place of standard output, where the parent reads the report
        // once the child has ended. Should exec fail, 127 makes the status check below fail.
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::execl(kProgram.c_str(), kProgram.c_str(), "info", fifo.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // Starts above zero so that the pipe is asked at least once. FIONREAD gives the number of
    // bytes still unread. If the pipe were closed before the program had opened it, those bytes
    // would be lost and the program would meet a FIFO without a writer.
    int waiting = 1;
    while (waiting > 0) {
        ASSERT_EQ(::ioctl(end, FIONREAD, &waiting), 0);
        if (waiting > 0)
            ::usleep(1000); // wait for the program to take the bytes
    }
    ::close(end);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The same count as the Info test gets from plate.nc by name, so nothing was lost on the way
    // through the pipe.
    EXPECT_EQ(ReadFile(out).substr(0, 9), "points 3\n");
}

} // namespace

#ifdef VELMORA_PREVIEW
namespace {

// The width and height of a PNG file's header, or 0, 0.
std::pair<unsigned, unsigned> PngSize(const std::string& bytes) {
    // A PNG starts with an eight-byte signature whose letters stand at 1 to 3, then the first
    // chunk's length and type. Width and height follow at 16 and 20, so 24 bytes are the least
    // that can be read.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto word = [&](std::size_t at) {
        unsigned v = 0;
        // The numbers are stored with the highest byte first: 00 00 02 80 gives 2 * 256 + 128 =
        // 640.
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

// The pictures go to the build folder instead of dir_, so they are still there after TearDown. An
// existing folder is no error for create_directories, and an older picture of the same name is
// expected to be replaced.
std::string Screenshot(const char* name) {
    fs::create_directories(VELMORA_BINARY_DIR "/screenshots");
    return std::string(VELMORA_BINARY_DIR "/screenshots/") + name;
}

// The pictures of the README: a name plate measured by "Slope" and a ring.
TEST_F(VelmoraJobTest, PreviewWritesPngAndSvgPictures) {
    const std::string samples = VELMORA_TEST_DATA "/../../samples/";
    const std::string flat = Screenshot("preview-flat.png");
    ToolRun png = Exec({"preview", "--measure", "Slope", "--size", "640x400", "-o", flat,
                        samples + "nameplate.nc"});
    ASSERT_EQ(png.Status, 0) << png.Err;
    // Read back from the file's own header, so this proves the size in pixels and not merely that
    // --size was accepted.
    EXPECT_EQ(PngSize(ReadFile(flat)), (std::pair<unsigned, unsigned>{640, 400}));

    const std::string ring = Screenshot("preview-ring.png");
    ToolRun ringRun = Exec({"preview", "--vise", "Rotary", "--ring-size", "57", "--size", "640x400",
                            "-o", ring, samples + "ring.nc"});
    ASSERT_EQ(ringRun.Status, 0) << ringRun.Err;
    EXPECT_EQ(PngSize(ReadFile(ring)), (std::pair<unsigned, unsigned>{640, 400}));

    // The ending in capitals checks that the type is chosen without regard to case. No --size is
    // given, so the viewBox has to show the default of 900 by 600.
    const std::string svg = (dir_ / "ring.SVG").string();
    ToolRun svgRun = Exec({"preview", "-o", svg, kData + "ring-header.dat"});
    ASSERT_EQ(svgRun.Status, 0) << svgRun.Err;
    const std::string drawing = ReadFile(svg);
    EXPECT_NE(drawing.find("<svg"), std::string::npos);
    EXPECT_NE(drawing.find("viewBox=\"0 0 900 600\""), std::string::npos);
    EXPECT_NE(drawing.find("360"), std::string::npos); // the ring's angles are labelled
}

// Outside a desktop session (ssh, su, cron: no XDG_RUNTIME_DIR, no display)
// a picture is drawn without a word on standard error.
TEST_F(VelmoraJobTest, PreviewOutsideASessionWritesNothingToStandardError) {
    const std::string picture = (dir_ / "plate.png").string();
    // Called directly because Exec has no way to take variables out of the child's environment.
    ProgramRun run = RunProgram({kProgram, "preview", "-o", picture, kData + "plate.nc"},
                                {.Unset = {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"}});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(fs::is_regular_file(picture));
}

TEST_F(VelmoraJobTest, PreviewRefusesWhatItCannotWrite) {
    const fs::path gif = dir_ / "path.gif";
    // The ending of the name chooses the picture's type, so an unknown one has to be refused
    // before a file of that name comes into being.
    ToolRun wrongType = Exec({"preview", "-o", gif.string(), kData + "plate.nc"});
    EXPECT_EQ(wrongType.Status, 1);
    EXPECT_NE(wrongType.Err.find(".png or .svg"), std::string::npos) << wrongType.Err;
    EXPECT_FALSE(fs::exists(gif));
    EXPECT_EQ(Exec({"preview", kData + "plate.nc"}).Status, 2); // no -o
    // With ".png" added the type is fine, which leaves the missing input as the reason for status
    // 1.
    EXPECT_EQ(Exec({"preview", "-o", gif.string() + ".png", kData + "missing.nc"}).Status, 1);
    EXPECT_EQ(
        Exec({"preview", "--size", "10x10", "-o", (dir_ / "a.png").string(), kData + "plate.nc"})
            .Status,
        2);
    // The folder "none" is never made, so the command line is right but the picture has nowhere to
    // go: status 1, not 2.
    ToolRun noFolder =
        Exec({"preview", "-o", (dir_ / "none" / "a.png").string(), kData + "plate.nc"});
    EXPECT_EQ(noFolder.Status, 1);
    EXPECT_NE(noFolder.Err.find("cannot write"), std::string::npos) << noFolder.Err;
}

} // namespace
#endif
