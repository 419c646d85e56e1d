#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceServer.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstring>

#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

namespace {

using platform::SendInstanceMessage;

// A window that records what reached it.
class RecordingWindow : public platform::MessageTarget {
public:
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        received.push_back({message, wParam, lParam});
        return 40 + static_cast<std::intptr_t>(received.size());
    }
    struct Message {
        unsigned Message;
        std::uintptr_t WParam;
        std::intptr_t LParam;
    };
    std::vector<Message> received;
};

class Instances : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        runtime_ = scratch_.File("run");
        mkdir(runtime_.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }

    // Runs the client call on a thread of its own, as another program would,
    // while this thread serves the window's event loop.
    template <typename Call>
    auto FromOtherProgram(Call call) {
        decltype(call()) result{};
        std::atomic<bool> done = false;
        std::thread client([&] {
            result = call();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        client.join();
        return result;
    }

    TestHome scratch_;
    std::string runtime_;
};

TEST_F(Instances, AcceptedMessagesReachTheWindowAndAreAnswered) {
    RecordingWindow window;
    platform::InstanceServer server(window);
    ASSERT_TRUE(server.Listen());
    std::string path = server.SocketPath().toStdString();

    auto nc = FromOtherProgram([&] { return SendInstanceMessage(path, 0x401, 0, 0); });
    auto close = FromOtherProgram(
        [&] { return SendInstanceMessage(path, platform::WM_COMMAND, platform::IDCANCEL, 0); });
    EXPECT_EQ(nc, std::optional<std::intptr_t>(41));
    EXPECT_EQ(close, std::optional<std::intptr_t>(42));
    ASSERT_EQ(window.received.size(), 2u);
    EXPECT_EQ(window.received[0].Message, platform::WM_NCDATA_ARRIVED);
    EXPECT_EQ(window.received[1].Message, platform::WM_COMMAND);
    EXPECT_EQ(window.received[1].WParam, platform::IDCANCEL);
}

TEST_F(Instances, EverythingElseIsRefused) {
    RecordingWindow window;
    platform::InstanceServer server(window);
    ASSERT_TRUE(server.Listen());
    std::string path = server.SocketPath().toStdString();
    struct Row {
        unsigned Message;
        std::uintptr_t WParam;
        std::intptr_t LParam;
    };
    const Row refused[] = {
        {platform::WM_COMMAND, platform::IDOK, 0}, // only the cancel command
        {platform::WM_COMMAND, platform::IDCANCEL, 5},
        {0x0010, 0, 0}, // WM_CLOSE
        {platform::WM_TX_PROGRESS, 0, 0},
    };
    for (const Row& row : refused) {
        auto answer = FromOtherProgram(
            [&] { return SendInstanceMessage(path, row.Message, row.WParam, row.LParam); });
        EXPECT_FALSE(answer.has_value()) << row.Message;
    }
    EXPECT_TRUE(window.received.empty());

    const char* malformed[] = {"", "1025", "1025 0", "1025 x 0", "1025 0 0 0", "-1 0 0",
                               "1025  0 0"};
    for (const char* line : malformed)
        EXPECT_FALSE(platform::ParseInstanceRequest(line).has_value()) << line;
    EXPECT_FALSE(platform::ParseInstanceRequest(std::string(100, '1')).has_value());
}

TEST_F(Instances, ListingFindsLiveWindowsAndClearsLeftovers) {
    EXPECT_TRUE(platform::ListInstances().empty());
    RecordingWindow window;
    platform::InstanceServer server(window);
    ASSERT_TRUE(server.Listen());

    // A socket left by a process that ended: bound, then never listened on.
    std::string stale = platform::InstanceFolder() + "/window-999999.sock";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, stale.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);

    auto listed = FromOtherProgram([] { return platform::ListInstances(); });
    EXPECT_EQ(listed, std::vector<std::string>{server.SocketPath().toStdString()});
    struct stat info {};
    EXPECT_NE(lstat(stale.c_str(), &info), 0);
    EXPECT_TRUE(window.received.empty()); // a probe is not a message
}

TEST_F(Instances, FolderOpenToOthersIsNotUsed) {
    std::string folder = platform::InstanceFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    chmod(folder.c_str(), 0777);
    EXPECT_EQ(platform::InstanceFolder(), "");
    RecordingWindow window;
    platform::InstanceServer server(window);
    EXPECT_FALSE(server.Listen());
}

} // namespace
