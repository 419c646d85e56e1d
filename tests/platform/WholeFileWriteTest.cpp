// Writing a whole file by what its name is now: regular files through a
// temporary and a rename, devices and FIFOs in place, links by their owner.
#include "platform/WholeFileWrite.h"

#include "SmallDisk.h"
#include "TestHome.h"
#include "support/ReadFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::WriteWholeFile;

// Sorting matters because directory_iterator promises no order. It also returns names that begin
// with a dot and skips only "." and "..", so a temporary left behind would show up as an extra
// name in the comparisons below.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// lstat looks at the name itself, so a link reports S_ISLNK instead of the type of its target. A
// path that cannot be read gives 0, which matches none of the S_IS tests, so a file that has
// vanished fails the check too.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST(WholeFileWrite, ANewOrRegularFileIsReplacedWholeKeepingItsMode) {
    TestHome home;
    EXPECT_EQ(WriteWholeFile(home.File("job.bin"), "first"), "");
    EXPECT_EQ(home.Read("job.bin"), "first");
    // chmod sets these bits exactly, whatever the umask left on the new file, so the last mode
    // check has a known value to compare with.
    ASSERT_EQ(chmod(home.File("job.bin").c_str(), 0640), 0);
    struct stat before {};
    lstat(home.File("job.bin").c_str(), &before);
    EXPECT_EQ(WriteWholeFile(home.File("job.bin"), "second, longer"), "");
    EXPECT_EQ(home.Read("job.bin"), "second, longer");
    struct stat after {};
    lstat(home.File("job.bin").c_str(), &after);
    // The old file still exists while the temporary is being written, so the two cannot share an
    // inode number.
    EXPECT_NE(after.st_ino, before.st_ino); // renamed into place, not cut and rewritten
    // The mask drops the file type bits and leaves the permission, set-id and sticky bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(home.Path()), std::vector<std::string>{"job.bin"});
}

TEST(WholeFileWrite, AFullDiskLeavesTheEarlierFileAndNoTemporary) {
    TestHome home;
    SmallDisk disk(home.File("disk"));
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    const std::string path = disk.Path() + "/saved.nc";
    const std::string earlier(3000, 'e');
    // This has to come before Fill(), while the disk still has room for it.
    ASSERT_EQ(WriteWholeFile(path, earlier), "");
    disk.Fill();
    std::string problem = WriteWholeFile(path, std::string(8021, 'n'));
    // The message names the path that was asked for, so a failure on the temporary must still be
    // reported under the target's name.
    EXPECT_EQ(problem, path + ": " + std::strerror(ENOSPC));
    EXPECT_EQ(ReadFile(path), earlier);
    EXPECT_EQ(Entries(disk.Path()), (std::vector<std::string>{".filler", "saved.nc"}));
}

// A rename over the device would leave a regular file under its name, which the type check
// afterwards would show. An empty result means success.
TEST(WholeFileWrite, ACharacterDeviceIsWrittenInPlaceAndStaysADevice) {
    EXPECT_EQ(WriteWholeFile("/dev/null", std::string(29716, 'x')), "");
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
}

TEST(WholeFileWrite, AFifoIsWrittenInPlaceForItsReader) {
    TestHome home;
    const std::string fifo = home.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // The reader has to be started first, because opening a FIFO for writing normally waits until
    // something opens it for reading. ReadFile then returns once the writer has closed its end.
    std::thread reader([&] { received = ReadFile(fifo); });
    EXPECT_EQ(WriteWholeFile(fifo, "summary=1\n"), "");
    reader.join();
    // The string belongs to the reader thread until join() returns, so it may be looked at only
    // from here on.
    EXPECT_EQ(received, "summary=1\n");
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_EQ(Entries(home.Path()), std::vector<std::string>{"pipe"});
}

TEST(WholeFileWrite, ALinkOfOursIsFollowedAndStaysALink) {
    TestHome home;
    mkdir(home.File("kept").c_str(), 0700);
    // The target sits in a folder of its own, so the listing at the end shows whether a temporary
    // was left beside the target.
    home.Write("kept/target.nc", "old");
    ASSERT_EQ(symlink(home.File("kept/target.nc").c_str(), home.File("link.nc").c_str()), 0);
    EXPECT_EQ(WriteWholeFile(home.File("link.nc"), "new"), "");
    EXPECT_TRUE(S_ISLNK(ModeOf(home.File("link.nc"))));
    EXPECT_EQ(home.Read("kept/target.nc"), "new");
    EXPECT_EQ(Entries(home.File("kept")), std::vector<std::string>{"target.nc"});
}

TEST(WholeFileWrite, RefusesWhatItMustNotWriteAndChangesNothing) {
    TestHome home;
    mkdir(home.File("folder").c_str(), 0700);
    // Nothing ever creates "nowhere". The link itself exists, but following it fails.
    ASSERT_EQ(symlink(home.File("nowhere").c_str(), home.File("dangling").c_str()), 0);
    EXPECT_EQ(WriteWholeFile(home.File("folder"), "x"), home.File("folder") + ": it is a folder");
    EXPECT_EQ(WriteWholeFile(home.File("dangling"), "x"),
              home.File("dangling") + ": it is a link to a file that does not exist");
    // The name "nowhere" must be absent here as well: writing through the dangling link would have
    // created it.
    EXPECT_EQ(Entries(home.Path()), (std::vector<std::string>{"dangling", "folder"}));
    EXPECT_EQ(Entries(home.File("folder")), std::vector<std::string>{});
}

TEST(WholeFileWrite, ALinkOfAnotherUserIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user can only be made by root";
    // chown takes a bare number, so no account with this id has to exist. It only has to differ
    // from root's 0.
    constexpr uid_t kOther = 65534;
    TestHome home;
    home.Write("private.ini", "mine");
    chmod(home.File("private.ini").c_str(), 0600);
    ASSERT_EQ(symlink(home.File("private.ini").c_str(), home.File("out.bin").c_str()), 0);
    // lchown changes the owner of the link itself. Plain chown would follow it and give away
    // private.ini, and the link would still belong to root.
    ASSERT_EQ(lchown(home.File("out.bin").c_str(), kOther, kOther), 0);
    EXPECT_EQ(WriteWholeFile(home.File("out.bin"), "job"),
              home.File("out.bin") + ": it is a link that another user made");
    EXPECT_EQ(home.Read("private.ini"), "mine");
    EXPECT_TRUE(S_ISLNK(ModeOf(home.File("out.bin"))));
}

// A temporary made by root belongs to root, so the rename alone would change the owner of the
// file. The owner has to be carried over to the replacement.
TEST(WholeFileWrite, RootReplacingAUsersFileKeepsItTheUsers) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root writes another user's file";
    constexpr uid_t kOther = 65534;
    TestHome home;
    home.Write("theirs.nc", "old");
    ASSERT_EQ(chown(home.File("theirs.nc").c_str(), kOther, kOther), 0);
    EXPECT_EQ(WriteWholeFile(home.File("theirs.nc"), "new"), "");
    struct stat info {};
    lstat(home.File("theirs.nc").c_str(), &info);
    EXPECT_EQ(info.st_uid, kOther);
    EXPECT_EQ(home.Read("theirs.nc"), "new");
}

} // namespace
