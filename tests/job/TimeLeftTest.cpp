#include "job/TimeLeft.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using Reports = std::vector<std::pair<double, std::uint64_t>>; // time, bytes sent

// count reports every period seconds, each step bytes more, from (time, sent).
Reports Steady(int count, double period, std::uint64_t step, double time = 0,
               std::uint64_t sent = 0) {
    Reports r;
    for (int i = 1; i <= count; ++i)
        r.emplace_back(time + i * period, sent + i * step);
    return r;
}

Reports Join(Reports a, const Reports& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct TimeLeftCase {
    const char* Name;
    std::uint64_t Total;
    std::uint64_t Chunk;
    Reports Progress;
    double Now;
    std::optional<double> Seconds;
};

void PrintTo(const TimeLeftCase& c, std::ostream* os) { *os << c.Name; }

class TimeLeftTest : public ::testing::TestWithParam<TimeLeftCase> {};

TEST_P(TimeLeftTest, SecondsLeft) {
    const TimeLeftCase& c = GetParam();
    job::TimeLeft estimate(0.0, c.Total, c.Chunk);
    for (const auto& [time, sent] : c.Progress)
        estimate.OnProgress(time, sent);
    std::optional<double> seconds = estimate.SecondsLeft(c.Now);
    ASSERT_EQ(seconds.has_value(), c.Seconds.has_value());
    if (seconds) {
        EXPECT_NEAR(*seconds, *c.Seconds, 1e-6);
    }
}

// 14400-byte chunks every 7.5 s (1920 bytes/s) of a 192000-byte job.
const Reports kSparse = Steady(3, 7.5, 14400);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rule, TimeLeftTest,
    ::testing::Values(
        TimeLeftCase{"NothingInTheFirstFiveSeconds", 100000, 1000, Steady(4, 1, 1000), 4.9, {}},
        TimeLeftCase{"NothingBeforeBytesAreSent", 100000, 1000, {}, 6, {}},
        TimeLeftCase{"FromTheStartWhileUnderTenSeconds", 100000, 2000, Steady(3, 2, 2000), 6,
                     94.0},
        TimeLeftCase{"SteadyRate", 100000, 1000, Steady(20, 1, 1000), 20, 80.0},
        // 500 bytes/s for 10 s, then 2000 bytes/s: only the last 10 s count.
        TimeLeftCase{"OnlyTheLastTenSecondsCount", 100000, 1000,
                     Join(Steady(10, 1, 500), Steady(10, 1, 2000, 10, 5000)), 20, 37.5},
        // The window starts between two reports: the bytes count evenly.
        TimeLeftCase{"SparseReportsCountEvenly", 192000, 14400, kSparse, 22.5, 77.5},
        TimeLeftCase{"CountsDownBetweenReports", 192000, 14400, kSparse, 25.5, 74.5},
        // The next report is 10 s overdue: the machine holds; the time waits
        // at the end of the chunk being written.
        TimeLeftCase{"OverdueReportStopsTheCountdown", 192000, 14400, kSparse, 40, 70.0},
        // 1000 bytes/s for 10 s, a 10 s hold, then the next chunk: the hold
        // counts in the rate (1000 bytes over the 11 s the chunk took).
        TimeLeftCase{"HoldCountsInTheRate", 100000, 1000,
                     Join(Steady(10, 1, 1000), {{21, 11000}}), 21, 979.0},
        TimeLeftCase{"AllBytesSent", 100000, 1000, Steady(10, 1, 10000), 10, 0.0}),
    CaseName());
// clang-format on

struct TextCase {
    const char* Name;
    double Seconds;
    const char* Text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.Name; }

class TimeLeftTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TimeLeftTextTest, Rounded) {
    EXPECT_EQ(job::TimeLeftText(GetParam().Seconds), GetParam().Text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, TimeLeftTextTest,
    ::testing::Values(TextCase{"Zero", 0, "less than a minute"},
                      TextCase{"UnderAMinute", 59, "less than a minute"},
                      TextCase{"OneMinute", 60, "about 1 min left"},
                      TextCase{"HalfUp", 90, "about 2 min left"},
                      TextCase{"NineMinutes", 569, "about 9 min left"},
                      TextCase{"TenMinutes", 570, "about 10 min left"},
                      TextCase{"FiveMinuteSteps", 1000, "about 15 min left"},
                      TextCase{"FiftyFive", 3400, "about 55 min left"},
                      TextCase{"AnHour", 3450, "about 1 h left"},
                      TextCase{"HoursAndMinutes", 4800, "about 1 h 20 min left"},
                      TextCase{"TwoHours", 7200, "about 2 h left"},
                      TextCase{"Negative", -5, "less than a minute"}),
    CaseName());
// clang-format on

} // namespace
