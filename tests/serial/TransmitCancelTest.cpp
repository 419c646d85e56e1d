// What a cancel leaves the machine, end to end at the virtual engraver: a
// whole block, never half a line; a machine that holds is asked to stop and
// gets nothing more; a machine that never lets go can be given up on; a slow
// machine's long pauses are its pace, not a hold, from its very first one on;
// progress comes while the bytes go out.

#include "TransmitFixture.h"

#include "platform/StringTable.h"
#include "serial/BlockEnd.h"
#include "serial/LineStaysHeld.h"
#include "serial/TransmitWorker.h"
#include "support/CaseName.h"
#include "support/ReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <random>

namespace {

// A job as Velmora builds them: CR LF blocks and "!...;" commands, some
// of them on one line, ending with a line end.
std::string BlockJob(std::size_t atLeast) {
    static const std::string kPattern =
        "!VS10;\r\nG01X38.000Y12.500\r\n!PZ10;!MC1;\r\nG00Z2.0\r\nG01X12.00Y5.000F20\r\n";
    std::string text;
    while (text.size() < atLeast)
        text += kPattern;
    return text;
}

bool EndsAtABlockEnd(const std::string& job, std::uint32_t sent) {
    return sent == 0 || sent == job.size() || job[sent - 1] == '\n';
}

class TransmitCancelTest : public TransmitTest {
protected:
    serial::TransmitResult Result() const { return table_.LastResult(row_); }

    // The status of the row's port while its worker holds it (empty once it
    // is let go).
    platform::SerialStatus PortStatus() const {
        platform::SerialStatus status;
        std::uint32_t errors = 0;
        if (platform::SerialPort* port = table_.CurrentRows()[row_].OpenPort.load())
            (void)port->ClearCommError(errors, status); // a port gone reports an empty status
        return status;
    }

    // The status texts the worker sent, in order, with their wParam.
    std::vector<std::pair<std::uintptr_t, std::string>> Statuses() const {
        std::vector<std::pair<std::uintptr_t, std::string>> statuses;
        for (const Report& report : target_.Reports())
            if (report.What == Report::Status)
                statuses.emplace_back(report.WParam, report.Text);
        return statuses;
    }

    // Waits until the worker has shown a box; false after the safety limit.
    bool WaitForBox() const {
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (target_.Count(Report::Box) == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(10ms);
        return target_.Count(Report::Box) > 0;
    }
};

using StatusList = std::vector<std::pair<std::uintptr_t, std::string>>;
const std::pair<std::uintptr_t, std::string> kWaiting{serial::kWaitingForMachineStatus,
                                                      serial::kWaitingForMachineText};
const std::pair<std::uintptr_t, std::string> kStopNow{1, platform::LoadString(63651)};
const std::pair<std::uintptr_t, std::string> kStopped{0, platform::LoadString(63652)};

// Cancels at random moments of jobs to a machine slower than the line (it
// paces the line with XOFF and XON all along): every job ends at a block end,
// and what the machine received is those whole-block starts, one job after
// the other, so each next job began on a fresh line.
TEST_F(TransmitCancelTest, RandomCancelsOfPacedJobsEndEveryJobAtABlockEnd) {
    StartEngraver("COM30", {"--process-rate", "3000"});
    const std::string job = BlockJob(60000);
    std::mt19937 random(24);
    std::uniform_int_distribution<int> moment(20, 900);
    std::string expected;
    int atBlockEnd = 0;
    constexpr int kTrials = 8;
    for (int trial = 0; trial < kTrials; ++trial) {
        RecordingTarget target;
        ASSERT_TRUE(Send(job, &target));
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        table_.CancelJob(row_);
        ASSERT_TRUE(target.WaitForFinal());
        const serial::TransmitResult result = Result();
        EXPECT_EQ(result.How, serial::JobEnd::Cancelled) << "trial " << trial;
        EXPECT_EQ(target.Count(Report::Box), 0) << "trial " << trial;
        atBlockEnd += EndsAtABlockEnd(job, result.Sent);
        expected += job.substr(0, result.Sent);
    }
    EXPECT_EQ(atBlockEnd, kTrials);
    Finish();
    EXPECT_EQ(ReadFile(output_), expected);
}

// A cancel between the CR and the LF of a block sends the LF alone.
TEST(BlockEndTest, ACancelNeverLeavesHalfALine) {
    const std::string job = "G00Z2.0\r\n!VS10;!PZ10;\r\nG01X5";
    struct Case {
        std::uint32_t At;
        std::uint32_t End;
    };
    for (Case c : {Case{0, 0}, Case{3, 9}, Case{8, 9}, Case{9, 9}, Case{12, 23}, Case{23, 23},
                   Case{25, 28}}) {
        EXPECT_EQ(serial::BlockEnd(job.data(), static_cast<std::uint32_t>(job.size()), c.At), c.End)
            << "at " << c.At;
    }
}

// Until a pause of the job has ended by itself, nothing is known of the
// machine's pace: a first pause may last the longest wait.
TEST(HoldThresholdTest, IsTwiceTheLongestPauseWithinItsBoundsAndTheLongestBeforeAnyPause) {
    using std::chrono::milliseconds;
    struct Case {
        std::optional<int> Pause;
        int Threshold;
    };
    for (Case c : {Case{std::nullopt, 10000}, Case{0, 1000}, Case{400, 1000}, Case{700, 1400},
                   Case{2100, 4200}, Case{6000, 10000}}) {
        const std::optional<milliseconds> pause =
            c.Pause ? std::optional(milliseconds(*c.Pause)) : std::nullopt;
        EXPECT_EQ(serial::HoldThreshold(pause, milliseconds(serial::kMinHoldMs),
                                        milliseconds(serial::kMaxHoldMs)),
                  milliseconds(c.Threshold))
            << "pause " << c.Pause.value_or(-1);
    }
}

struct PauseCase {
    const char* Name;
    const char* PortName;
    bool PaceKnown; // a pause of the job ended by itself before the cancel
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.Name; }

class SlowMachineCancelTest : public TransmitCancelTest,
                              public ::testing::WithParamInterface<PauseCase> {};

// A machine that works 1,000 bytes a second off a 4 KiB buffer pauses the
// line for about two seconds at a time. A cancel in such a pause is no hold,
// whether a pause has ended before (its pace is known) or it is the job's
// very first: the cancel waits for the machine (and says so), asks nothing,
// and the job ends at a block end once the machine goes on by itself.
TEST_P(SlowMachineCancelTest, ACancelInTheMachinesOwnPauseAsksNothingAndEndsAtABlockEnd) {
    StartEngraver(GetParam().PortName, {"--process-rate", "1000"});
    const std::string job = BlockJob(40000);
    ASSERT_TRUE(Send(job, &target_));
    if (GetParam().PaceKnown) {
        ASSERT_NE(engraver_->WaitForEvent("xon"), ""); // a first pause ended by itself
    }
    ASSERT_NE(engraver_->WaitForEvent("xoff"), "");
    ASSERT_TRUE(WaitForHold(table_, row_));
    ASSERT_EQ(PortStatus().PausesEnded > 0, GetParam().PaceKnown);
    table_.CancelJob(row_);
    ASSERT_TRUE(target_.WaitForFinal());
    EXPECT_EQ(target_.Count(Report::Box), 0);
    EXPECT_EQ(Statuses(), StatusList{kWaiting});
    const serial::TransmitResult result = Result();
    EXPECT_EQ(result.How, serial::JobEnd::Cancelled);
    EXPECT_TRUE(EndsAtABlockEnd(job, result.Sent)) << result.Sent;
    Finish();
    EXPECT_EQ(ReadFile(output_), job.substr(0, result.Sent));
}

INSTANTIATE_TEST_SUITE_P(Pauses, SlowMachineCancelTest,
                         ::testing::Values(PauseCase{"FirstPause", "COM34", false},
                                           PauseCase{"AfterAPause", "COM31", true}),
                         CaseName());

// The operator cancels again while the cancel waits for the machine: the
// hold is the operator's, and the question comes at once.
TEST_F(TransmitCancelTest, ACancelAgainWhileTheCancelWaitsForTheMachineAsksAtOnce) {
    StartEngraver("COM36", {"--hold-after", "3000"});
    ASSERT_TRUE(Send(BlockJob(20000), &target_));
    ASSERT_NE(engraver_->WaitForEvent("hold"), "");
    ASSERT_TRUE(WaitForHold(table_, row_));
    std::atomic<std::uint32_t> heldAtQuestion{0};
    target_.OnBox = [&](const std::string&) {
        heldAtQuestion = PortStatus().HeldForMs;
        engraver_->Command("release");
    };
    table_.CancelJob(row_);
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (target_.Count(Report::Status) == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(Statuses(), StatusList{kWaiting});
    table_.CancelJob(row_);
    ASSERT_TRUE(target_.WaitForFinal());
    EXPECT_EQ(Result().How, serial::JobEnd::CancelledWhileHeld);
    EXPECT_EQ(Statuses(), (StatusList{kWaiting, kStopNow, kStopped}));
    EXPECT_GT(heldAtQuestion.load(), 0u);
    EXPECT_LT(heldAtQuestion.load(), serial::kMaxHoldMs);
    Finish();
}

// The machine holds the line from its first pause on and never lets go
// (switched off while holding). Nothing is known of its pace yet, so the
// cancel waits the longest wait for it (and says so), then asks to stop it;
// from the question on nothing more of the job reaches it. Once the
// operator has answered, another cancel ends the wait at once, and says
// that the machine still held the line and how much of the job was not
// sent.
TEST_F(TransmitCancelTest, AMachineThatNeverLetsGoIsAskedOnceTheLongestWaitHasPassed) {
    StartEngraver("COM32", {"--hold-after", "3000"});
    const std::string job = BlockJob(20000);
    ASSERT_TRUE(Send(job, &target_));
    ASSERT_NE(engraver_->WaitForEvent("hold"), "");
    ASSERT_TRUE(WaitForHold(table_, row_));
    std::atomic<std::uint32_t> heldAtQuestion{0};
    target_.OnBox = [&](const std::string&) {
        if (heldAtQuestion == 0)
            heldAtQuestion = PortStatus().HeldForMs;
        engraver_->Command("status");
    };
    table_.CancelJob(row_);
    ASSERT_TRUE(WaitForBox());
    const std::string atQuestion = engraver_->WaitForEvent("status"); // "status received=N ..."
    ASSERT_EQ(atQuestion.rfind("status received=", 0), 0u) << atQuestion;
    // A cancel asked for while the question is still open counts for
    // nothing; the operator asks again until the wait ends.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    do
        table_.CancelJob(row_);
    while (!target_.WaitForFinal(1s) && std::chrono::steady_clock::now() < limit);
    ASSERT_TRUE(target_.WaitForFinal(1s));

    const serial::TransmitResult result = Result();
    EXPECT_EQ(result.How, serial::JobEnd::AbandonedWhileHeld);
    std::vector<Report> reports = target_.Reports();
    ASSERT_GE(reports.size(), 2u);
    const Report& said = reports[reports.size() - 2];
    EXPECT_EQ(said.What, Report::Box);
    EXPECT_EQ(said.Text, platform::FormatString(serial::kAbandonedWhileHeldText,
                                                std::to_string(job.size() - result.Sent)));
    // Asked to stop, never "stopped".
    EXPECT_EQ(Statuses(), (StatusList{kWaiting, kStopNow}));
    // Asked once the hold had passed the longest wait (with the port's poll
    // and a loaded machine's delay on top), never before.
    EXPECT_GT(heldAtQuestion.load(), serial::kMaxHoldMs);
    EXPECT_LT(heldAtQuestion.load(), serial::kMaxHoldMs + 5000);
    const std::string received = Finish()["bytes"];
    EXPECT_EQ(atQuestion.substr(16, atQuestion.find(' ', 16) - 16), received);
    const std::string bytes = ReadFile(output_);
    EXPECT_EQ(bytes, job.substr(0, bytes.size()));
}

// On a machine that takes 800 bytes a second a chunk lasts 18 s: progress
// comes while its bytes go out, not only at its end.
TEST_F(TransmitCancelTest, ProgressComesWhileAChunkGoesOut) {
    StartEngraver("COM33", {"--process-rate", "800"});
    const std::string job = BlockJob(40000);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Send(job, &target_));
    ASSERT_TRUE(target_.WaitForProgress(10s));
    const auto first = target_.Reports().front().When;
    table_.CancelJob(row_);
    ASSERT_TRUE(target_.WaitForFinal());
    // The first report comes within one report period of the first bytes
    // (with room for a loaded machine), far before the chunk's end.
    EXPECT_LT(first - start, 2s);
    EXPECT_LT(target_.Percents().front(), 100u);
    Finish();
}

} // namespace
