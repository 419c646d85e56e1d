// The instance server under load and faults, with real sockets: silent
// clients are dropped and cannot crowd out one that talks, no more than
// kMaxConnections are served at once, running out of descriptors does not
// close the socket, and a client gives up on a window that does not answer.
#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceServer.h"
#include "platform/instance/SocketAddress.h"

#include "OtherProgram.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <vector>

namespace {

using platform::InstanceReply;
using platform::InstanceServer;

class CountingWindow : public platform::MessageTarget {
public:
    std::intptr_t SendMessage(unsigned, std::uintptr_t, std::intptr_t) override { return ++count; }
    int count = 0;
};

class InstanceLoad : public ::testing::Test {
protected:
    // The program's own private runtime folder (given by the test set-up)
    // holds the sockets.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "instance_load_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // Serves events until condition holds (or a minute passes).
    template <typename Condition> bool ServeUntil(Condition condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            observe_();
        }
        return true;
    }

    // A request from a thread of its own, as another program sends it.
    platform::InstanceAnswer Send(const std::string& socket, unsigned message,
                                  std::uintptr_t wParam = 0) {
        return FromOtherProgram(
            [&] {
                return platform::SendInstanceRequest(socket, message, wParam, 0,
                                                     std::chrono::minutes(1));
            },
            [this](auto done) { return ServeUntil(done); });
    }
    InstanceReply Notice(const std::string& socket) {
        return Send(socket, platform::WM_NCDATA_ARRIVED).Reply;
    }

    static int ConnectSilently(const std::string& path) {
        platform::SocketAddress address(path);
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (!address.Valid() || connect(fd, address.Get(), address.Size()) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    std::function<void()> observe_ = [] {};
};

TEST_F(InstanceLoad, SilentClientsAreDroppedAndOneThatTalksIsStillAnswered) {
    CountingWindow window;
    InstanceServer server(window);
    ASSERT_TRUE(server.Listen());
    const std::string path = server.SocketPath().toStdString();
    int most = 0;
    observe_ = [&] { most = std::max(most, server.OpenConnections()); };

    // More silent clients than the server serves at once; the rest queue.
    std::vector<int> silent;
    for (int i = 0; i < InstanceServer::kMaxConnections + 8; ++i) {
        int fd = ConnectSilently(path);
        ASSERT_GE(fd, 0) << i;
        silent.push_back(fd);
    }
    ASSERT_TRUE(
        ServeUntil([&] { return server.OpenConnections() == InstanceServer::kMaxConnections; }));

    EXPECT_EQ(Notice(path), InstanceReply::Handled);
    EXPECT_EQ(window.count, 1);
    EXPECT_EQ(most, InstanceServer::kMaxConnections);

    // Every silent client is hung up on in its turn: its read ends.
    auto hungUp = [](int fd) {
        char byte = 0;
        return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    };
    EXPECT_TRUE(ServeUntil([&] { return std::all_of(silent.begin(), silent.end(), hungUp); }));
    for (int fd : silent)
        close(fd);
    EXPECT_TRUE(ServeUntil([&] { return server.OpenConnections() == 0; }));
}

TEST_F(InstanceLoad, RunningOutOfDescriptorsDoesNotCloseTheSocket) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
    // The sanitizers' runtime needs descriptors of its own (its symbolizer,
    // its type checks): with none left it reports faults of its own making.
    GTEST_SKIP() << "not under the sanitizers, which need descriptors themselves";
#endif
#endif
    CountingWindow window;
    InstanceServer server(window);
    ASSERT_TRUE(server.Listen());
    const std::string path = server.SocketPath().toStdString();

    // Take every descriptor but those the client needs (its socket, and the
    // socket's folder when the path is too long for an address); the server
    // then cannot accept it.
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    low.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> hoard;
    for (int fd = dup(0); fd >= 0; fd = dup(0))
        hoard.push_back(fd);
    const int clientNeeds = path.size() < sizeof(sockaddr_un::sun_path) ? 1 : 2;
    for (int i = 0; i < clientNeeds; ++i) {
        close(hoard.back());
        hoard.pop_back();
    }

    // Once accepting has failed, the descriptors come back.
    bool failed = false;
    InstanceReply reply = FromOtherProgram(
        [&] {
            return platform::SendInstanceRequest(path, platform::WM_NCDATA_ARRIVED, 0, 0,
                                                 std::chrono::minutes(1))
                .Reply;
        },
        [&](auto done) {
            failed = ServeUntil([&] { return server.AcceptFailures() > 0; });
            for (int fd : hoard)
                close(fd);
            setrlimit(RLIMIT_NOFILE, &saved);
            return ServeUntil(done);
        });
    EXPECT_TRUE(failed);
    EXPECT_EQ(reply, InstanceReply::Handled);
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << "the socket is still there";
}

TEST_F(InstanceLoad, ARefusedRequestIsAnsweredSoAndNotHandedOver) {
    CountingWindow window;
    InstanceServer server(window);
    server.SetRefusal([](const platform::InstanceRequest& request) {
        return request.Message == platform::WM_COMMAND;
    });
    ASSERT_TRUE(server.Listen());
    const std::string path = server.SocketPath().toStdString();
    EXPECT_EQ(Send(path, platform::WM_COMMAND, platform::IDCANCEL).Reply, InstanceReply::Refused);
    EXPECT_EQ(window.count, 0);
    EXPECT_EQ(Notice(path), InstanceReply::Handled);
}

// A window whose thread does not get to the request (hung, or busy): the
// client stops waiting when its time is up.
TEST_F(InstanceLoad, AClientGivesUpOnAWindowThatDoesNotAnswer) {
    CountingWindow window;
    InstanceServer server(window);
    ASSERT_TRUE(server.Listen());
    platform::InstanceAnswer answer = platform::SendInstanceRequest(
        server.SocketPath().toStdString(), platform::WM_NCDATA_ARRIVED, 0, 0,
        std::chrono::milliseconds(200));
    EXPECT_EQ(answer.Reply, InstanceReply::NoAnswer);
    EXPECT_EQ(window.count, 0);
}

} // namespace
