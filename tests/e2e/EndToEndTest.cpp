// Velmora as a CAM program runs it: started with the five job fields as one
// argument and the NC data in the spool file (or told of new NC data while
// it runs), with the virtual engraver as the only port. Scripted operator
// actions (VELMORA_TEST_ACTIONS) pick the model and press "7. Transmit"; the
// engraver must receive exactly what velmora-job builds for the same file
// and settings, and the program must end by itself.

#include "HeldJob.h"
#include "TestHome.h"
#include "platform/PrivateProfile.h"
#include "serial/EngraverProcess.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/ReadFile.h"
#include "support/SameBytes.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// A safety limit for a process that should end by itself; reaching it fails
// the test (and ends the process) instead of hanging the run.
constexpr auto kProcessLimit = std::chrono::seconds(60);

// The profile of the program under test: named after its executable.
constexpr char kProfile[] = "velmora.INI";
constexpr char kSection[] = "Velmora";

std::string ProfileValue(const std::string& key) {
    std::string value;
    return platform::GetPrivateProfileValue(kSection, key.c_str(), value, 259, kProfile) ? value
                                                                                         : "";
}

std::string DataFile(const std::string& name) { return ReadTestData("nc/" + name); }

// Asked when the window is closed with one job left in the list.
constexpr char kDropOneJobBox[] = "box: 1 job is waiting in the list. Close Velmora and drop it?";

// The message boxes a run raised, one a line, but the model prompt (without
// a stored model it comes 1.5 s after the start, whether or not the job has
// ended by then) and the question a closing with a job in the list asks.
std::string UnexpectedBoxes(const std::string& errors) {
    std::istringstream lines(errors);
    std::string line;
    std::string boxes;
    while (std::getline(lines, line))
        if (line.rfind("box: ", 0) == 0 && line != "box: Select 'Machine Model' first." &&
            line != kDropOneJobBox)
            boxes += line + "\n";
    return boxes;
}

// The ring vise command as a direct command: its text and one zero byte.
const std::string kRingView = std::string("!VB0;") + '\0';

struct JobCase {
    const char* Name;
    const char* Fields; // the one argument of the command line
    const char* NcFile; // in tests/data/nc
    bool Notify;        // the spool file arrives while Velmora runs
    std::vector<std::pair<std::string, std::string>> Profile; // written before the start
    const char* Actions;
    std::vector<std::string> BuildOptions; // velmora-job build, same settings
    std::string DirectCommands;            // what the engraver gets before the job
    std::vector<std::pair<std::string, std::string>> Written; // key, value ("" = absent)
};
void PrintTo(const JobCase& c, std::ostream* os) { *os << c.Name; }

class EndToEndBase : public testing::Test {
protected:
    EndToEndBase()
        : spool_(home_.Path() + "/spool"), runtime_(home_.Path() + "/run"),
          spoolEnv_("VELMORA_SPOOL_DIR", spool_), runtimeEnv_("XDG_RUNTIME_DIR", runtime_),
          platformEnv_("QT_QPA_PLATFORM", "offscreen") {
        std::filesystem::create_directories(spool_);
        ::mkdir(runtime_.c_str(), 0700);
    }

    // The engraver received exactly the expected bytes.
    void ExpectReceived(const std::string& expected) {
        ExpectSameBytes(ReadFile(home_.File("received")), expected);
    }

    std::string Build(const std::string& ncPath, const std::vector<std::string>& options) {
        std::vector<std::string> command = {VELMORA_JOB, "build"};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back("-o");
        command.push_back(home_.File("expected.job"));
        command.push_back(ncPath);
        ChildProcess build(command);
        ProgramRun done = build.Finish(kProcessLimit);
        EXPECT_EQ(done.Status, 0) << done.Err;
        return ReadFile(home_.File("expected.job"));
    }

    // Tells the running window of the new spool file; the window may still
    // be starting, so until one has been told, ask again as each try ends.
    void NotifyUntilTold() {
        for (int attempt = 0; attempt < 500; ++attempt) {
            ChildProcess notify({VELMORA_JOB, "notify"});
            if (notify.Finish(kProcessLimit).Status == 0)
                return;
        }
        ADD_FAILURE() << "no window was told";
    }

    // Runs Velmora to its end with the engraver as its only port; returns
    // what the engraver received.
    std::string RunWithEngraver(const char* fields, const char* actions, ProgramRun& velmora) {
        EngraverProcess engraver(
            {"--output", home_.File("received"), "--summary", home_.File("summary")});
        EXPECT_TRUE(engraver.Started());
        EXPECT_NE(engraver.WaitForEvent("ready "), "");
        {
            ScopedEnv script("VELMORA_TEST_ACTIONS", actions);
            ChildProcess program({VELMORA_EXE, fields});
            velmora = program.Finish(kProcessLimit);
        }
        EXPECT_EQ(engraver.Quit(), 0);
        return ReadFile(home_.File("received"));
    }

    TestHome home_;
    std::string spool_;
    std::string runtime_;
    ScopedEnv spoolEnv_;
    ScopedEnv runtimeEnv_;
    ScopedEnv platformEnv_;
};

class EndToEnd : public EndToEndBase, public testing::WithParamInterface<JobCase> {};

TEST_P(EndToEnd, TheEngraverReceivesWhatVelmoraJobBuildsAndVelmoraEndsByItself) {
    const JobCase& c = GetParam();
    for (const auto& [key, value] : c.Profile)
        EXPECT_TRUE(
            platform::WritePrivateProfileString(kSection, key.c_str(), value.c_str(), kProfile));
    const std::string nc = DataFile(c.NcFile);
    const std::string spoolFile = spool_ + "/ncdata.dat";
    if (!c.Notify)
        std::ofstream(spoolFile, std::ios::binary) << nc;

    EngraverProcess engraver(
        {"--output", home_.File("received"), "--summary", home_.File("summary")});
    ASSERT_TRUE(engraver.Started());
    ASSERT_NE(engraver.WaitForEvent("ready "), "");

    ProgramRun velmora;
    {
        ScopedEnv actions("VELMORA_TEST_ACTIONS", c.Actions);
        ChildProcess program({VELMORA_EXE, c.Fields});
        if (c.Notify) {
            // The window reads the spool file once as it starts: the file is
            // written only once a window answered (without a file, a notice
            // adds nothing), so the notice below adds the one item.
            NotifyUntilTold();
            std::ofstream(spoolFile, std::ios::binary) << nc;
            NotifyUntilTold();
        }
        velmora = program.Finish(kProcessLimit);
    }
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
    EXPECT_EQ(UnexpectedBoxes(velmora.Err), "") << velmora.Err;
    EXPECT_EQ(engraver.Quit(), 0);

    const std::string expected = c.DirectCommands + Build(spoolFile, c.BuildOptions);
    ExpectReceived(expected);

    for (const auto& [key, value] : c.Written)
        EXPECT_EQ(ProfileValue(key), value) << key;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Jobs, EndToEnd,
    testing::Values(
        // The first flat preset: cutting with coolant, dwell times from the Option dialog.
        JobCase{"FlatJobWithCoolant",
                "N/A FT1 50 0 0",
                "plate.nc",
                false,
                Pairs{{"DwellAfterCoolantOn", "1.5"}, {"DwellAfterCoolantOff", "0.25"}},
                "choose:1049:0 wait-idle press:1014",
                {"--model", "0", "--vise", "0", "--measure", "1", "--method", "1", "--coolant", "1",
                 "--feed", "4mm/s", "--dwell-on", "1.5", "--dwell-off", "0.25"},
                "",
                Pairs{{"Slope", "1"},
                      {"RingMode", ""},
                      {"ShowAllPorts", "0"},
                      {"MachineType", "0"},
                      {"LastMaterial0", ""}}},
        // "3. Metal Engraving" chosen in the preset list, remembered on the way out.
        JobCase{
            "FlatJobWithAChosenPreset",
            "N/A FT1 50 0 0",
            "nameplate.nc",
            false,
            Pairs{},
            "choose:1049:0 pick:1040:3 wait-idle press:1014",
            {"--model", "0", "--vise", "0", "--measure", "1", "--method", "0", "--coolant", "0",
             "--feed", "20mm/s"},
            "",
            Pairs{{"Slope", "1"}, {"LastMaterial0", "3. Metal Engraving"}, {"ShowAllPorts", "0"}}},
        // A ring on the rotary vise with "3. Ring Engraving".
        JobCase{"RingJobOnTheRotaryVise",
                "ring TR 57 1 18.2",
                "ring-zk7.nc",
                false,
                Pairs{},
                "choose:1049:0 pick:1040:3 wait-idle press:1014",
                {"--model", "0", "--vise", "2", "--measure", "1", "--method", "0", "--coolant", "0",
                 "--feed", "12mm/s", "--ring-size", "57", "--ring-diameter", "18.2"},
                "",
                Pairs{{"RingMode", "0"},
                      {"Slope", ""},
                      {"LastMaterial1", "3. Ring Engraving"},
                      {"ShowAllPorts", "0"}}},
        // The spool file announced to the running window: the ring vise is
        // told to the machine as the data arrives, then the job follows.
        JobCase{"RingJobAnnouncedToTheRunningWindow",
                "ring TR 57 1 18.2",
                "ring-bl40.nc",
                true,
                Pairs{{"MachineType", "0"}},
                "wait-items:1 wait-idle press:1014",
                {"--model", "0", "--vise", "2", "--measure", "1", "--method", "1", "--coolant", "1",
                 "--feed", "5mm/s", "--ring-size", "57", "--ring-diameter", "18.2"},
                kRingView,
                Pairs{{"RingMode", "0"}, {"ShowAllPorts", "0"}}}),
    CaseName());
// clang-format on

TEST_F(EndToEndBase, AJobThatCannotBeBuiltIsExplainedAndNothingIsSent) {
    std::ofstream(spool_ + "/ncdata.dat", std::ios::binary) << DataFile("refused.nc");
    ProgramRun velmora;
    const std::string received = RunWithEngraver(
        "N/A FT1 50 0 0", "choose:1049:0 wait-idle press:1014 answer-yes press:2", velmora);
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
    // The refusal is shown, the window stays until it is closed.
    const std::string refusal = UnexpectedBoxes(velmora.Err);
    ASSERT_NE(refusal, "") << velmora.Err;
    EXPECT_NE(refusal.find("Line 3 of the NC text"), std::string::npos) << refusal;
    EXPECT_LT(velmora.Err.find(refusal), velmora.Err.find("action: press:2"));
    // The refused job stays in the list: closing asks before it drops it.
    const std::size_t question = velmora.Err.find(kDropOneJobBox);
    ASSERT_NE(question, std::string::npos) << velmora.Err;
    EXPECT_GT(question, velmora.Err.find("action: press:2"));
    EXPECT_EQ(received, "");
    EXPECT_EQ(ProfileValue("Slope"), "1") << "the setting is remembered before the build";
}

TEST_F(EndToEndBase, TypedCommandsAreSentAsTypedWithAZeroByteAsOftenAsTransmitIsPressed) {
    ProgramRun velmora;
    const std::string received = RunWithEngraver(
        "N/A FT1 50 0 0",
        "choose:1049:0 wait-idle press:1046 modal-text:1045:!VA;\\r\\n!MT; modal-press:1 "
        "wait-idle modal-press:1 wait-idle modal-press:2 press:2",
        velmora);
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
    EXPECT_EQ(UnexpectedBoxes(velmora.Err), "") << velmora.Err;
    const std::string once = std::string("!VA;\r\n!MT;") + '\0';
    EXPECT_EQ(received, once + once);
}

TEST_F(EndToEndBase, TheItemLeftAfterATransmitIsShownWithoutDisturbingTheJobAndComesBackAfterIt) {
    // One ring item from the start, a second announced once a model (and so
    // a port) is chosen: its arrival tells the machine the ring vise.
    const std::string spoolFile = spool_ + "/ncdata.dat";
    std::ofstream(spoolFile, std::ios::binary) << DataFile("ring-bl40.nc");
    EngraverProcess engraver({"--output", home_.File("received")});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    ProgramRun velmora;
    {
        ScopedEnv script(
            "VELMORA_TEST_ACTIONS",
            "choose:1049:0 wait-items:2 wait-idle press:1014 wait-shown wait-idle answer-yes "
            "press:2");
        ChildProcess program({VELMORA_EXE, "ring TR 57 1 18.2"});
        for (int attempt = 0; attempt < 30000 && ProfileValue("MachineType") != "0"; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        NotifyUntilTold();
        velmora = program.Finish(kProcessLimit);
    }
    EXPECT_EQ(engraver.Quit(), 0);
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
    // Selecting the remaining item tells the busy port nothing: the job
    // runs to its end, and the window comes back with the item, which now
    // tells the free port its vise; closing the window ends the application.
    EXPECT_EQ(UnexpectedBoxes(velmora.Err), "") << velmora.Err;
    const std::string expected =
        kRingView +
        Build(spoolFile,
              {"--model", "0", "--vise", "2", "--measure", "1", "--method", "1", "--coolant", "1",
               "--feed", "5mm/s", "--ring-size", "57", "--ring-diameter", "18.2"}) +
        kRingView;
    ExpectSameBytes(ReadFile(home_.File("received")), expected);
}

TEST_F(EndToEndBase, TransmitToAPortStillBusyKeepsTheJobForAnotherTry) {
    const std::string spoolFile = spool_ + "/ncdata.dat";
    std::ofstream(spoolFile, std::ios::binary) << DataFile("plate.nc");
    // The machine holds the line after the first byte of a typed command, so
    // its port stays busy until released. The command is long: a short one
    // (a button's six bytes) is handed to the line at once, before the
    // machine's XOFF can arrive, and its port is free again a moment later,
    // whether Transmit has been pressed by then or not. A long one takes a
    // second on the line, far longer than the port takes to see the XOFF
    // (which the machine sends again while bytes keep coming), and then
    // waits for the release.
    EngraverProcess engraver({"--output", home_.File("received"), "--hold-after", "1"});
    const std::string ready = engraver.WaitForEvent("ready "); // "ready COMn /dev/pts/m"
    ASSERT_NE(ready, "");
    const std::string port = ready.substr(6, ready.find(' ', 6) - 6);
    std::string command;
    while (command.size() < 12000)
        command += "!VA;";
    ProgramRun velmora;
    {
        ScopedEnv script("VELMORA_TEST_ACTIONS",
                         "choose:1049:0 wait-idle press:1046 modal-text:1045:" + command +
                             " modal-press:1 modal-press:2 press:1014 wait-idle press:1014");
        ChildProcess program({VELMORA_EXE, "N/A FT1 50 0 0"});
        ASSERT_NE(engraver.WaitForEvent("hold "), "");
        // The first press is answered while the port is held...
        for (int attempt = 0; attempt < 30000 && UnexpectedBoxes(program.Errors()).empty();
             ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engraver.Command("release");
        // ...and the second, once the command has gone, sends the job.
        velmora = program.Finish(kProcessLimit);
    }
    EXPECT_EQ(engraver.Quit(), 0);
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
    EXPECT_EQ(UnexpectedBoxes(velmora.Err),
              "box: " + port +
                  " is still sending another job.\\r\\n\\r\\nSend again when that job has ended.\n")
        << velmora.Err;
    const std::string expected =
        command + '\0' +
        Build(spoolFile, {"--model", "0", "--vise", "0", "--measure", "1", "--method", "1",
                          "--coolant", "1", "--feed", "4mm/s"});
    ExpectSameBytes(ReadFile(home_.File("received")), expected);
}

class EndOnSignal : public EndToEndBase, public testing::WithParamInterface<int> {};

// The session ends (SIGTERM) or the terminal closes (SIGHUP) while a job
// runs: the job is cancelled as the close button does, so the machine is
// left at a block end, and Velmora ends.
TEST_P(EndOnSignal, CancelsTheRunningJobAtABlockEndAndEnds) {
    const std::string spoolFile = spool_ + "/ncdata.dat";
    std::string nc = "G00 X0 Y0\n";
    for (int i = 0; i < 2000; ++i)
        nc += "G01 X" + std::to_string(i % 10) + " Y" + std::to_string(i % 7) + " F600\n";
    std::ofstream(spoolFile, std::ios::binary) << nc << "M30\n";
    // A machine that works 2,000 bytes a second: the job takes many seconds.
    EngraverProcess engraver(
        {"--output", home_.File("received"), "--process-rate", "2000", "--buffer", "1024"});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    ProgramRun velmora;
    {
        ScopedEnv script("VELMORA_TEST_ACTIONS", "choose:1049:0 wait-idle press:1014");
        ChildProcess program({VELMORA_EXE, "20x10 FT1 50 0 0"});
        ASSERT_NE(engraver.WaitForEvent("xoff ", std::chrono::seconds(30)), "");
        program.Signal(GetParam());
        velmora = program.Finish(kProcessLimit);
    }
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
    EXPECT_EQ(UnexpectedBoxes(velmora.Err), "") << velmora.Err;
    EXPECT_EQ(engraver.Quit(), 0);
    const std::string expected =
        Build(spoolFile, {"--model", "0", "--vise", "0", "--measure", "1", "--method", "1",
                          "--coolant", "1", "--feed", "4mm/s"});
    const std::string received = ReadFile(home_.File("received"));
    ASSERT_FALSE(received.empty());
    EXPECT_LT(received.size(), expected.size());
    EXPECT_EQ(received, expected.substr(0, received.size()));
    EXPECT_EQ(received.back(), '\n');
}

// With no job running, Velmora ends at once, as closing its window would.
TEST_P(EndOnSignal, WithNoJobRunningEndsAtOnce) {
    ChildProcess program({VELMORA_EXE, "20x10 FT1 50 0 0"});
    NotifyUntilTold(); // the window is up and listening
    program.Signal(GetParam());
    const ProgramRun velmora = program.Finish(kProcessLimit);
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndOnSignal, testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The settings of the first preset of each family with model ZK-9, as
// velmora-job build takes them.
const std::vector<std::string> kFirstFlatPreset = {"--model",   "0", "--vise",   "0",
                                                   "--measure", "1", "--method", "1",
                                                   "--coolant", "1", "--feed",   "4mm/s"};
const std::vector<std::string> kFirstRingPreset = {
    "--model",   "0", "--vise", "2",     "--measure",   "1",  "--method",        "1",
    "--coolant", "1", "--feed", "5mm/s", "--ring-size", "57", "--ring-diameter", "18.2"};
const std::string kFlatView = std::string("!VA;") + '\0';
// A flat item selected in the shown window tells the flat vise twice: once as
// it is selected, once more as its preset sets the vise it had cleared.
const std::string kFlatSelectedInTheWindow = kFlatView + kFlatView;

class HandOver : public EndToEndBase {
protected:
    void WriteSpool(const std::string& bytes) {
        std::ofstream(spool_ + "/ncdata.dat", std::ios::binary | std::ios::trunc) << bytes;
    }
    // A copy of a test file in the test's folder, for velmora-job build.
    std::string Copy(const std::string& name, const std::string& as) {
        const std::string path = home_.File(as);
        std::ofstream(path, std::ios::binary) << DataFile(name);
        return path;
    }
};

TEST_F(HandOver, ANoticeDuringAJobAddsTheNextJobWhichGoesWhenTransmitIsPressedAgain) {
    const std::string first = home_.File("first.nc");
    std::ofstream(first, std::ios::binary) << HeldJob(DataFile("plate.nc"));
    const std::string second = Copy("nameplate.nc", "second.nc");
    WriteSpool(HeldJob(DataFile("plate.nc")));
    // The machine holds the line once the job has begun: the job is still
    // being sent, whatever the load, until the test releases it.
    EngraverProcess engraver({"--output", home_.File("received"), "--hold-after", "16"});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    ProgramRun velmora;
    ProgramRun notify;
    {
        ScopedEnv script("VELMORA_TEST_ACTIONS",
                         "choose:1049:0 wait-idle press:1014 wait-shown wait-idle press:1014");
        ChildProcess program({VELMORA_EXE, "N/A FT1 50 0 0"});
        ASSERT_NE(engraver.WaitForEvent("hold "), "");
        WriteSpool(DataFile("nameplate.nc"));
        notify = ChildProcess({VELMORA_JOB, "notify"}).Finish(kProcessLimit);
        // The window read the file at once: overwriting it now changes nothing.
        WriteSpool(DataFile("refused.nc"));
        engraver.Command("release");
        velmora = program.Finish(kProcessLimit);
    }
    EXPECT_EQ(notify.Status, 0) << notify.Err;
    EXPECT_EQ(notify.Out, "1\n");
    EXPECT_EQ(engraver.Quit(), 0);
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
    EXPECT_EQ(UnexpectedBoxes(velmora.Err), "") << velmora.Err;
    // The first job whole; the window back with the second (its vise told
    // to the free port); the second job after the second press.
    const std::string expected =
        Build(first, kFirstFlatPreset) + kFlatSelectedInTheWindow + Build(second, kFirstFlatPreset);
    ExpectReceived(expected);
}

TEST_F(HandOver, ASecondStartDuringAJobHandsItsJobOverInsteadOfAskingToCloseIt) {
    const std::string first = home_.File("first.nc");
    std::ofstream(first, std::ios::binary) << HeldJob(DataFile("plate.nc"));
    const std::string second = Copy("ring-bl40.nc", "second.nc");
    WriteSpool(HeldJob(DataFile("plate.nc")));
    EngraverProcess engraver({"--output", home_.File("received"), "--hold-after", "16"});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    ProgramRun velmora;
    ProgramRun again;
    {
        ScopedEnv script("VELMORA_TEST_ACTIONS",
                         "choose:1049:0 wait-idle press:1014 wait-shown wait-idle press:1014");
        ChildProcess program({VELMORA_EXE, "N/A FT1 50 0 0"});
        ASSERT_NE(engraver.WaitForEvent("hold "), "");
        WriteSpool(DataFile("ring-bl40.nc"));
        // A question would wait for an answer that never comes (the safety
        // limit would end it): the start must end by itself.
        ScopedEnv noScript("VELMORA_TEST_ACTIONS", "");
        again = ChildProcess({VELMORA_EXE, "ring TR 57 1 18.2"}).Finish(kProcessLimit);
        engraver.Command("release");
        velmora = program.Finish(kProcessLimit);
    }
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_NE(again.Err.find("handed over"), std::string::npos) << again.Err;
    EXPECT_EQ(again.Err.find("box: "), std::string::npos) << again.Err;
    EXPECT_EQ(engraver.Quit(), 0);
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
    EXPECT_EQ(UnexpectedBoxes(velmora.Err), "") << velmora.Err;
    // The first job whole, then the second with its own fields: a ring (its
    // vise told as the window comes back), sized from them.
    const std::string expected =
        Build(first, kFirstFlatPreset) + kRingView + Build(second, kFirstRingPreset);
    ExpectReceived(expected);
}

TEST_F(HandOver, NcDataFilesOnTheCommandLineAreOpenedAsOpenOpensThem) {
    EXPECT_TRUE(platform::WritePrivateProfileString(kSection, "MachineType", "0", kProfile));
    // No spool file: the list holds the two files, each with the job fields
    // of its header line; one named by its absolute path, one as ./relative.
    // The fixture's job leaves its 20x10 plate, which would be asked about:
    // here it gets a plate it fits.
    std::string fitting = DataFile("plate-header.dat");
    fitting.replace(0, 6, "^50x20");
    const std::string plate = home_.File("plate.dat");
    std::ofstream(plate, std::ios::binary) << fitting;
    const std::string folder = home_.File("work");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(VELMORA_TEST_DATA) + "/nc/ring-header.dat",
                               folder + "/ring.dat");
    EngraverProcess engraver({"--output", home_.File("received")});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    ProgramRun velmora;
    {
        ScopedEnv script("VELMORA_TEST_ACTIONS",
                         "wait-items:2 wait-idle press:1014 wait-shown wait-idle press:1014");
        velmora = ChildProcess({VELMORA_EXE, plate, "./ring.dat"}, {.Folder = folder})
                      .Finish(kProcessLimit);
    }
    EXPECT_EQ(engraver.Quit(), 0);
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
    // Fields missing from an item would show "Wrong command parameter".
    EXPECT_EQ(UnexpectedBoxes(velmora.Err), "") << velmora.Err;
    // Each file tells its vise as it is added; the last one added is
    // selected and sent first, then the window comes back with the plate.
    const std::string expected = kFlatView + kRingView +
                                 Build(folder + "/ring.dat", kFirstRingPreset) +
                                 kFlatSelectedInTheWindow + Build(plate, kFirstFlatPreset);
    ExpectReceived(expected);
}

TEST_F(HandOver, NcDataFilesNamedWhileVelmoraRunsAreHandedToItWithoutASecondWindow) {
    EXPECT_TRUE(platform::WritePrivateProfileString(kSection, "MachineType", "0", kProfile));
    const std::string ring = Copy("ring-header.dat", "ring.dat");
    EngraverProcess engraver({"--output", home_.File("received")});
    ASSERT_NE(engraver.WaitForEvent("ready "), "");
    ProgramRun velmora;
    ProgramRun again;
    {
        ScopedEnv script("VELMORA_TEST_ACTIONS", "wait-items:1 wait-idle press:1014");
        ChildProcess program({VELMORA_EXE});
        // Without a spool file a notice adds nothing: it only waits for the
        // window to be up.
        NotifyUntilTold();
        ScopedEnv noScript("VELMORA_TEST_ACTIONS", "");
        again = ChildProcess({VELMORA_EXE, ring}).Finish(kProcessLimit);
        velmora = program.Finish(kProcessLimit);
    }
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_NE(again.Err.find(ring + " was handed over"), std::string::npos) << again.Err;
    EXPECT_EQ(engraver.Quit(), 0);
    EXPECT_EQ(velmora.Status, 0) << velmora.Err;
    EXPECT_EQ(UnexpectedBoxes(velmora.Err), "") << velmora.Err;
    const std::string expected = kRingView + Build(ring, kFirstRingPreset);
    ExpectReceived(expected);
}

} // namespace
