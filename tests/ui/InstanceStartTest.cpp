// Start-up against real instances: a running velmora process is found,
// asked about and closed (or kept), and the command-line tools reach it.

#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"

#include "job/JobFields.h"
#include "platform/instance/InstanceChannel.h"
#include "settings/ProfileKeys.h"
#include "shell/SpoolerApp.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace {

// Waits for the end of a program of the same user (run with the test's
// folders and environment) while this process's windows keep running; its
// exit status, or -1 when it still ran at the safety limit.
int WaitServing(ChildProcess& program) {
    WaitUntil([&] { return !program.Running(); });
    return program.Running() ? -1 : program.Wait();
}

class InstanceStartTest : public testing::Test {
protected:
    void SetUp() override {
        // A machine model and a port, so the other instance opens without a
        // question of its own.
        EXPECT_TRUE(settings::WriteInt(settings::kMachineType, 0));
        engraver_ = std::make_unique<Engraver>(folders_);
        ASSERT_TRUE(engraver_->Ready());
        serial::GetPortTable().Rebuild();
    }
    void TearDown() override { serial::GetPortTable().Rebuild(); }

    // Starts another velmora and waits until its window can be reached.
    std::unique_ptr<ChildProcess> StartOther() {
        auto other = std::make_unique<ChildProcess>(
            std::vector<std::string>{VELMORA_EXE},
            ChildOptions{.Output = ChildStream::Inherit, .Errors = ChildStream::Inherit});
        EXPECT_TRUE(
            WaitUntil([&] { return platform::ListInstances().size() == 1 || !other->Running(); }));
        EXPECT_TRUE(other->Running());
        return other;
    }

    // Runs a velmora-job subcommand; gives its exit status and output.
    static std::pair<int, std::string> Tool(const std::string& command,
                                            const std::vector<std::string>& arguments = {}) {
        std::vector<std::string> line = {VELMORA_JOB, command};
        line.insert(line.end(), arguments.begin(), arguments.end());
        ChildProcess tool(line, {.Errors = ChildStream::Inherit});
        int status = WaitServing(tool);
        return {status, tool.Output()};
    }

    SerialTestFolders folders_;
    std::unique_ptr<Engraver> engraver_;
};

TEST_F(InstanceStartTest, WithoutAnotherInstanceNothingIsAsked) {
    BoxRecorder boxes;
    EXPECT_EQ(shell::SpoolerApp::OfferToCloseOtherInstances(), 0);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(InstanceStartTest, AnswerYesHasTheOtherInstanceHandleTheCloseBeforeGoingOn) {
    auto other = StartOther();
    BoxRecorder boxes(platform::kIdYes);
    bool otherRanWhenAsked = false;
    boxes.OnBox([&](const platform::MessageBoxRequest&) { otherRanWhenAsked = other->Running(); });
    // Returns once the other window has handled the command (the answer
    // comes after its handler ran).
    EXPECT_EQ(shell::SpoolerApp::OfferToCloseOtherInstances(), 1);
    EXPECT_EQ(WaitServing(*other), 0) << "and that instance ended";
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_TRUE(otherRanWhenAsked);
    EXPECT_EQ(boxes.Requests()[0].Text, shell::SpoolerApp::kOtherInstanceQuestion);
    EXPECT_EQ(boxes.Requests()[0].Caption, platform::ApplicationName());
    EXPECT_EQ(boxes.Requests()[0].Buttons, platform::BoxButtons::YesNo);
}

TEST_F(InstanceStartTest, StartUpWithYesAsksFirstThenRunsItsOwnWindowAlone) {
    auto other = StartOther();
    BoxRecorder boxes(platform::kIdYes);
    std::size_t questionsWhenWindowRan = 0;
    bool otherEnded = false;
    ModalAnswer answer([&](platform::ui::Dialog& window) {
        questionsWhenWindowRan = boxes.Requests().size();
        otherEnded = WaitServing(*other) == 0;
        window.EndDialog(2);
        return 2;
    });
    shell::SpoolerApp spooler({});
    EXPECT_FALSE(spooler.InitInstance()) << "no message loop of its own";
    EXPECT_EQ(questionsWhenWindowRan, 1u) << "asked before the window was made";
    EXPECT_TRUE(otherEnded);
    EXPECT_EQ(platform::ListInstances().size(), 0u) << "this window is gone too";
}

TEST_F(InstanceStartTest, AnswerNoKeepsBothRunning) {
    auto other = StartOther();
    BoxRecorder boxes(platform::kIdNo);
    bool otherAliveWithThisWindow = false;
    int windowsSeen = -1;
    ModalAnswer answer([&](platform::ui::Dialog& window) {
        otherAliveWithThisWindow = other->Running();
        windowsSeen = static_cast<int>(platform::ListInstances().size());
        window.EndDialog(2);
        return 2;
    });
    shell::SpoolerApp spooler({});
    EXPECT_FALSE(spooler.InitInstance());
    EXPECT_EQ(boxes.Requests().size(), 1u);
    EXPECT_TRUE(otherAliveWithThisWindow);
    EXPECT_EQ(windowsSeen, 2) << "both windows reachable";
    // A script closes what is left.
    auto [status, output] = Tool("close-all");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "1\n");
    EXPECT_EQ(WaitServing(*other), 0);
}

TEST_F(InstanceStartTest, NotifyReachesEveryRunningWindowAndFailsWithoutOne) {
    {
        auto [status, output] = Tool("notify");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(output, "0\n");
    }
    auto other = StartOther();
    {
        auto [status, output] = Tool("notify");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(output, "1\n");
    }
    EXPECT_TRUE(other->Running()) << "notify closes nothing";
    auto [status, output] = Tool("close-all");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "1\n");
    EXPECT_EQ(WaitServing(*other), 0);
    auto [again, none] = Tool("close-all");
    EXPECT_EQ(again, 0);
    EXPECT_EQ(none, "0\n");
}

TEST_F(InstanceStartTest, NotifyWithFieldsSaysWhetherTheSpoolFileHeldNcData) {
    // A spool folder of this test's own, which the other instance inherits;
    // it starts with no spool file, so with nothing to ask about.
    const std::string spool = folders_.Home().File("spool");
    std::filesystem::create_directories(spool);
    ScopedEnv spoolFolder("VELMORA_SPOOL_DIR", spool);
    auto other = StartOther();
    {
        auto [status, output] = Tool("notify", {"--fields", "20x10 FT1 50 0 0"});
        EXPECT_EQ(status, 1) << "no spool file: nothing was added";
        EXPECT_EQ(output, "1\n");
    }
    std::ofstream(spool + "/ncdata.dat", std::ios::binary) << "G01X1Y1\r\n";
    {
        auto [status, output] = Tool("notify", {"--fields=20x10 FT1 50 0 0"});
        EXPECT_EQ(status, 0);
        EXPECT_EQ(output, "1\n");
    }
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--fields"}, {"--field", "a"}, {"--fields", "a\nb"}})
        EXPECT_EQ(Tool("notify", wrong).first, 2) << wrong[0];
    EXPECT_EQ(Tool("close-all").first, 0);
    EXPECT_EQ(WaitServing(*other), 0);
}

struct CommandLineCase {
    const char* Name;
    std::vector<std::string> Arguments;
    job::JobFieldArray Fields;
};
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.Name; }

class CommandLineStartTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineStartTest, FirstArgumentThatIsNoFlagGivesTheJobFields) {
    job::ParseJobFields("stale stale stale stale stale");
    shell::SpoolerApp spooler(GetParam().Arguments);
    spooler.ParseCommandLine();
    EXPECT_EQ(job::JobFields(), GetParam().Fields);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineStartTest,
    testing::Values(
        CommandLineCase{"Quoted", {"20x10 FT1 50 0 0"}, {"20x10", "FT1", "50", "0", "0"}},
        CommandLineCase{"Unquoted", {"20x10", "FT1", "50", "0", "0"}, {"20x10", "", "", "", ""}},
        CommandLineCase{"FlagsSkipped", {"-x", "/y", "20x10 FT1"}, {"20x10", "FT1", "", "", ""}},
        CommandLineCase{"TwoBlanks", {"20x10  FT1"}, {"20x10", "", "FT1", "", ""}},
        CommandLineCase{"SixWords", {"a b c d e f"}, {"a", "b", "c", "d", "e"}}),
    CaseName());
// clang-format on

TEST(CommandLineStartNoArgumentTest, WithoutAFileArgumentTheFieldsStayAsTheyAre) {
    job::ParseJobFields("");
    shell::SpoolerApp spooler({"-flag"});
    spooler.ParseCommandLine();
    EXPECT_EQ(job::JobFields(), (job::JobFieldArray{"", "", "", "", ""}));
}

} // namespace
