// Writing all of a text to a descriptor: through partial writes, and with a
// plain failure (never a signal) when the other end has gone.

#include "platform/WriteAll.h"
#include "support/SameBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Everything fd gives until its end.
std::string Drain(int fd) {
    std::string bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<std::size_t>(n));
    return bytes;
}

// More than a pipe or socket buffer holds, so that the writes come back
// partial while the reader takes its time.
std::string LargeText() {
    std::string text;
    for (int line = 0; text.size() < 1'000'000; ++line)
        text += "G01X" + std::to_string(line) + "Y20\r\n";
    return text;
}

// Writes LargeText() into ends[0] while a thread reads ends[1] to its end.
void ExpectEveryByteInOrder(int ends[2], bool (*writeAll)(int, std::string_view)) {
    const std::string text = LargeText();
    std::string received;
    std::thread reader([&] { received = Drain(ends[1]); });
    EXPECT_TRUE(writeAll(ends[0], text));
    ::close(ends[0]);
    reader.join();
    ::close(ends[1]);
    EXPECT_EQ(received.size(), text.size());
    ExpectSameBytes(received, text);
}

TEST(WriteAll, APipeGetsEveryByteInOrder) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    int writeFirst[2] = {ends[1], ends[0]};
    ExpectEveryByteInOrder(writeFirst, platform::WriteAll);
}

TEST(WriteAll, NothingToWriteSucceeds) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    EXPECT_TRUE(platform::WriteAll(ends[1], ""));
    ::close(ends[1]);
    EXPECT_EQ(Drain(ends[0]), "");
    ::close(ends[0]);
}

TEST(WriteAll, AClosedDescriptorFails) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    ::close(ends[1]);
    errno = 0;
    EXPECT_FALSE(platform::WriteAll(ends[1], "G01X1\r\n"));
    EXPECT_EQ(errno, EBADF);
}

TEST(SendAll, ASocketGetsEveryByteInOrder) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    ExpectEveryByteInOrder(ends, platform::SendAll);
}

// Without MSG_NOSIGNAL the write would raise SIGPIPE and end this program.
TEST(SendAll, APeerThatHasGoneFailsWithoutASignal) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    ::close(ends[1]);
    errno = 0;
    EXPECT_FALSE(platform::SendAll(ends[0], "notify\n"));
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[0]);
}

} // namespace
