// Where the virtual engraver's --summary goes: a FIFO or a device is written
// in place for whoever reads it, never replaced by a file.
#include "EngraverProcess.h"
#include "SerialTestFolders.h"

#include "support/ReadFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

bool IsFifo(const std::string& path) {
    // lstat does not follow links, so a link to a FIFO gives false, as does a missing path.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

TEST(EngraverSummary, AFifoGetsTheSummaryInPlaceAndStaysAFifo) {
    SerialTestFolders folders;
    const std::string fifo = folders.Home().File("summary.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO blocks until its other end is opened too, so the reading needs a thread of
    // its own while this one drives the engraver.
    std::thread reader([&] { received = ReadFile(fifo); });
    {
        EngraverProcess engraver({"--summary", fifo});
        ASSERT_NE(engraver.WaitForEvent("ready"), "");
        EXPECT_EQ(engraver.Quit(), 0);
    }
    // The reader writes to received, so it may be looked at only after the join.
    reader.join();
    EXPECT_EQ(received.rfind("port=COM", 0), 0u) << received;
    // The newlines on both sides make this match a whole line: "bytes=07" would not pass.
    EXPECT_NE(received.find("\nbytes=0\n"), std::string::npos) << received;
    EXPECT_TRUE(IsFifo(fifo));
}

TEST(EngraverSummary, ADeviceStaysADevice) {
    SerialTestFolders folders;
    {
        EngraverProcess engraver({"--summary", "/dev/null"});
        ASSERT_NE(engraver.WaitForEvent("ready"), "");
        EXPECT_EQ(engraver.Quit(), 0);
    }
    struct stat info {};
    ASSERT_EQ(lstat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

} // namespace
