// The job log: one whole line per job, read back as written, kept to its
// last kJobLogKept jobs, private to the user and never written through a link.
#include "job/JobLog.h"

#include "TestHome.h"
#include "platform/Sha256.h"
#include "support/ReadFile.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds a complete entry for the tests to log. The settings go in as indices and SetSettings
// turns them into texts, so kModelBl40 is read back as "BL-40" and kMeasureNone as "N/A". The sent
// count also serves as a mark by which the tests tell entries apart.
job::JobLogEntry Entry(std::uint64_t sent, job::JobEnd end = job::JobEnd::Done) {
    job::JobLogEntry e;
    e.Started = "2026-12-25T14:00:00+0000";
    e.Ended = "2026-12-25T14:01:00+0000";
    e.Program = "velmora-job";
    e.Port = "COM5";
    e.Device = "/dev/ttyUSB0";
    job::JobSettings settings;
    settings.ModelIndex = job::kModelBl40;
    settings.ViseIndex = job::kViseRotary;
    settings.MeasureIndex = job::kMeasureNone;
    settings.MethodIndex = job::kMethodCutting;
    settings.CoolantOn = 1;
    settings.FeedRateText = "5mm/s";
    settings.RingSize = 57;
    settings.RingDiameter = 18.2;
    e.SetSettings(settings);
    // The content is 11 bytes, nine characters and the CR LF; the entry takes both its SourceBytes
    // and its SourceSha256 from it.
    e.SetSource("ring.nc", "G01 X1 Y1\r\n");
    e.Sent = sent;
    e.Total = 4000;
    e.End = end;
    return e;
}

class JobLogTest : public ::testing::Test {
protected:
    // A failed read is reported but does not stop the test, so callers assert the size before they
    // index the result.
    std::vector<job::JobLogEntry> Read() {
        std::vector<job::JobLogEntry> entries;
        std::string problem;
        EXPECT_TRUE(job::ReadJobLog(entries, problem)) << problem;
        return entries;
    }
    // Hands back the result without checking it, because some tests expect a refusal. The reason
    // is copied out only when the caller passes a place for it.
    bool Append(const job::JobLogEntry& entry, std::string* problem = nullptr) {
        std::string why;
        const bool ok = job::AppendJobLog(entry, why);
        if (problem)
            *problem = why;
        return ok;
    }

    // home_ must stay declared before state_: members are initialized in that order, and state_
    // needs home_.File() for its value. The variable sends the log into the test's own folder.
    TestHome home_;
    ScopedEnv state_{"XDG_STATE_HOME", home_.File("state")};
};

TEST_F(JobLogTest, AnEntryIsReadBackAsItWasWritten) {
    job::JobLogEntry e = Entry(1234, job::JobEnd::Cancelled);
    // Written raw, the tab would look like the gap between two fields and the newline would end
    // the entry early. The backslash shows that the escape sign itself survives the round trip.
    e.Source = "odd\tname\nwith \\ and \x01.nc";
    ASSERT_TRUE(Append(e));
    const std::vector<job::JobLogEntry> entries = Read();
    ASSERT_EQ(entries.size(), 1u);
    const job::JobLogEntry& r = entries[0];
    EXPECT_EQ(r.Source, e.Source);
    EXPECT_EQ(r.Model, "BL-40");
    EXPECT_EQ(r.Vise, "Rotary");
    EXPECT_EQ(r.Coolant, "on");
    EXPECT_EQ(r.Method, "cutting");
    EXPECT_EQ(r.Measurement, "N/A");
    EXPECT_EQ(r.Feed, "5mm/s");
    EXPECT_EQ(r.RingSize, "57");
    EXPECT_EQ(r.RingDiameter, "18.2");
    EXPECT_EQ(r.SourceBytes, 11u);
    EXPECT_EQ(r.SourceSha256, platform::Sha256Hex("G01 X1 Y1\r\n"));
    EXPECT_EQ(r.Sent, 1234u);
    EXPECT_EQ(r.Total, 4000u);
    EXPECT_EQ(r.End, job::JobEnd::Cancelled);
    // The text is made from End and Sent together.
    EXPECT_EQ(r.EndText(), "cancelled at byte 1234");
    EXPECT_EQ(r.Device, "/dev/ttyUSB0");
    // One line, whatever the file name holds.
    const std::string text = ReadFile(job::JobLogPath());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST_F(JobLogTest, LinesThatAreNotTheLogsOwnArePassedOver) {
    ASSERT_TRUE(Append(Entry(1)));
    {
        // Three lines that are no entry: one without fields, one with an unknown result and one
        // empty. The stream closes at the end of the block, so they are in the file before the
        // next entry is appended.
        std::ofstream out(job::JobLogPath(), std::ios::app);
        out << "garbage\nstarted=x\tresult=exploded\n\n";
    }
    ASSERT_TRUE(Append(Entry(2)));
    const std::vector<job::JobLogEntry> entries = Read();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Sent, 2u);
}

TEST_F(JobLogTest, KeepsTheLastThousandJobs) {
    // Sent runs from 0 to kJobLogKept + 2. The three oldest entries, 0, 1 and 2, must go, which
    // leaves 3 at the front.
    for (std::uint64_t i = 0; i < job::kJobLogKept + 3; ++i)
        ASSERT_TRUE(Append(Entry(i)));
    const std::vector<job::JobLogEntry> entries = Read();
    ASSERT_EQ(entries.size(), job::kJobLogKept);
    EXPECT_EQ(entries.front().Sent, 3u);
    EXPECT_EQ(entries.back().Sent, job::kJobLogKept + 2);
    EXPECT_FALSE(std::filesystem::exists(job::JobLogPath() + ".new"));
}

TEST_F(JobLogTest, TheLogAndItsFolderArePrivate) {
    ASSERT_TRUE(Append(Entry(1)));
    struct stat info {};
    ASSERT_EQ(stat(job::JobLogPath().c_str(), &info), 0);
    // The mask keeps the nine permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(home_.File("state/velmora").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(JobLogTest, ALinkInPlaceOfTheLogIsRefusedAndItsTargetUntouched) {
    // The folder is made private first, so that the refusal comes from the link and not from the
    // folder's mode.
    std::filesystem::create_directories(home_.File("state/velmora"));
    ::chmod(home_.File("state/velmora").c_str(), 0700);
    home_.Write("elsewhere", "precious\n");
    ASSERT_EQ(symlink(home_.File("elsewhere").c_str(), job::JobLogPath().c_str()), 0);
    std::string problem;
    EXPECT_FALSE(Append(Entry(1), &problem));
    EXPECT_NE(problem.find(job::JobLogPath()), std::string::npos) << problem;
    EXPECT_EQ(home_.Read("elsewhere"), "precious\n");
    std::vector<job::JobLogEntry> entries;
    // Reading through the link is refused as well, not only writing.
    EXPECT_FALSE(job::ReadJobLog(entries, problem));
}

TEST_F(JobLogTest, AFolderOpenToOthersIsRefused) {
    // The mode is set by a separate chmod because the umask may clear bits when the folder is
    // created.
    std::filesystem::create_directories(home_.File("state/velmora"));
    ::chmod(home_.File("state/velmora").c_str(), 0777);
    std::string problem;
    EXPECT_FALSE(Append(Entry(1), &problem));
    EXPECT_NE(problem, "");
    EXPECT_FALSE(std::filesystem::exists(job::JobLogPath()));
}

TEST(JobLogPlace, FollowsXdgStateHomeOrDefaultsUnderTheHomeFolder) {
    {
        // The trailing slash must not be doubled in the path. The block ends this setting before
        // the next one is made.
        ScopedEnv state("XDG_STATE_HOME", "/srv/state/");
        EXPECT_EQ(job::JobLogPath(), "/srv/state/velmora/jobs.log");
    }
    // A relative value is passed over, and the path is built from HOME instead.
    ScopedEnv relative("XDG_STATE_HOME", "relative/state");
    ScopedEnv home("HOME", "/home/op");
    EXPECT_EQ(job::JobLogPath(), "/home/op/.local/state/velmora/jobs.log");
}

TEST(Sha256, GivesTheDigestsSha256sumGives) {
    EXPECT_EQ(platform::Sha256Hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(platform::Sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first block.
    EXPECT_EQ(platform::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 1000 bytes fill 15 blocks of 64 and leave 40 bytes, so this digest depends on the state
    // carried from block to block.
    EXPECT_EQ(platform::Sha256Hex(std::string(1000, 'a')),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

} // namespace
