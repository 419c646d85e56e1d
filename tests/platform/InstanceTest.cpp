/*
 * Runs a real instance server and its clients against each other over Unix sockets in a runtime
 * folder set up for the test. The server works from the Qt event loop of the test's thread, so a
 * client call that needs an answer runs on a second thread while FromOtherProgram serves events. A
 * request goes from a line of text through parsing and acceptance to a RecordingWindow, whose
 * return value travels back as the answer. Other tests cover how sockets are listed, removed and
 * kept private.
 */
#include "platform/WindowMessages.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceServer.h"
#include "platform/instance/SocketAddress.h"

#include "TestHome.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>

#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

namespace {

using platform::SendInstanceMessage;

// A window that records what reached it; a message that carries a text
// (lParam points to it) has the text recorded.
class RecordingWindow : public platform::MessageTarget {
public:
    // The answer is 40 plus the count after this message is stored, so the first gets 41 and the
    // second 42. A test can tell from it that the reply came from the window, and in which order.
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        const bool text = message == platform::WM_OPEN_NC_FILE ||
                          (message == platform::WM_NCDATA_ARRIVED && wParam != 0);
        // For a text, lParam is an address that no test could compare, so 0 is recorded. The
        // characters are copied during the call, so the record does not depend on how long the
        // sender keeps them.
        received.push_back({message, wParam, text ? 0 : lParam,
                            text ? std::optional<std::string>(reinterpret_cast<const char*>(lParam))
                                 : std::nullopt});
        return 40 + static_cast<std::intptr_t>(received.size());
    }
    // Filled by braces, in this order. C++ allows a member with the name of its struct only while
    // no constructor is declared, so this has to stay without one.
    struct Message {
        unsigned Message;
        std::uintptr_t WParam;
        std::intptr_t LParam;
        std::optional<std::string> Text;
    };
    std::vector<Message> received;
};

class Instances : public ::testing::Test {
protected:
    void SetUp() override {
        // QCoreApplication refers to argc and argv for as long as it exists, so both are static.
        // One application serves the whole process and is left standing between tests.
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        runtime_ = scratch_.File("run");
        mkdir(runtime_.c_str(), 0700);
        // Set anew for each test, since one of them points the variable at a deeper folder.
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }

    // Runs the client call on a thread of its own, as another program would,
    // while this thread serves the window's event loop.
    template <typename Call> auto FromOtherProgram(Call call) {
        decltype(call()) result{};
        std::atomic<bool> done = false;
        std::thread client([&] {
            result = call();
            // Set after result, so the loop below cannot end before the answer is stored.
            done = true;
        });
        // Joining straight away would leave the client waiting for an answer that only this
        // thread's event loop can give.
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

// A window that answers late (stopped, busy) finds a request whose client
// gave up waiting: it is dropped, never carried out afterwards.
TEST_F(Instances, ARequestWhoseClientGaveUpIsNotCarriedOut) {
    RecordingWindow window;
    platform::InstanceServer server(window);
    ASSERT_TRUE(server.Listen());
    std::string path = server.SocketPath().toStdString();

    // The window serves no events meanwhile: the client's limit passes.
    const platform::InstanceAnswer late = platform::SendInstanceRequest(
        path, platform::WM_COMMAND, platform::IDCANCEL, 0, std::chrono::milliseconds(200));
    // This thread was client and server at once, so nothing could read the request within the 200
    // ms. The next call serves events again and gives the server its chance to find the old
    // request.
    EXPECT_EQ(late.Reply, platform::InstanceReply::NoAnswer);
    auto next = FromOtherProgram([&] { return SendInstanceMessage(path, 0x401, 0, 0); });
    EXPECT_TRUE(next.has_value());
    // Both connections must be finished before counting; otherwise the old request might just not
    // have been looked at yet, and the check would pass too early.
    while (server.OpenConnections() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(window.received.size(), 1u) << "the close request that gave up was carried out";
    EXPECT_EQ(window.received[0].Message, platform::WM_NCDATA_ARRIVED);
}

// A runtime folder deeper than a socket address can name (a long TMPDIR, a
// test tree): the window listens there all the same, is listed and answers.
TEST_F(Instances, AWindowInAFolderTooDeepForASocketAddressIsReached) {
    std::string deep = runtime_;
    // mkdir makes one level at a time, here 23 characters each, until the path is twice as long as
    // sun_path: 216 or more with the 108 bytes of Linux.
    while (deep.size() < 2 * sizeof(sockaddr_un::sun_path)) {
        deep += "/a-folder-of-some-depth";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0) << deep;
    }
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    RecordingWindow window;
    platform::InstanceServer server(window);
    ASSERT_TRUE(server.Listen());
    std::string path = server.SocketPath().toStdString();
    EXPECT_EQ(path.rfind(deep, 0), 0u) << path;
    // Called on the server's own thread with no events served, so a listing must find a window
    // without waiting for its event loop.
    EXPECT_EQ(platform::ListInstances(), std::vector<std::string>{path});

    auto nc = FromOtherProgram([&] { return SendInstanceMessage(path, 0x401, 0, 0); });
    EXPECT_EQ(nc, std::optional<std::intptr_t>(41));
    server.StopListening();
    EXPECT_TRUE(platform::ListInstances().empty()) << "the socket is removed";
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
    // The second row is the allowed cancel command with an lParam other than 0: all three numbers
    // have to fit, not only the message.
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

    // A line needs three numbers parted by single blanks; in the last one the second blank leaves
    // an empty field. A negative message number is refused as well.
    const char* malformed[] = {"", "1025", "1025 0", "1025 x 0", "-1 0 0", "1025  0 0"};
    for (const char* line : malformed)
        EXPECT_FALSE(platform::ParseInstanceRequest(line).has_value()) << line;
    EXPECT_FALSE(platform::ParseInstanceRequest(std::string(100, '1')).has_value());
    // The head is well formed, so only the length, 9 + 9000 characters, is at fault.
    // TextsReachTheWindowWhole gets a path of 3008 characters through, so the limit lies in
    // between.
    EXPECT_FALSE(platform::ParseInstanceRequest("1025 1 0 " + std::string(9000, 'x')).has_value())
        << "longer than a request line may be";
}

struct TextRequestCase {
    const char* Name;
    const char* Line; // without its line feed
    // What the window is given, or no message when the request is refused.
    std::optional<unsigned> Message;
    std::uintptr_t WParam;
    // No text and an empty text differ: "1025 1 0 " has the blank that starts a text and gives "",
    // while "1025 1 7" gives none.
    std::optional<std::string> Text;
};
void PrintTo(const TextRequestCase& c, std::ostream* os) { *os << c.Name; }

class TextRequests : public testing::TestWithParam<TextRequestCase> {};

// Parsing and accepting can each refuse, and the test does not tell which did. In "1025 1 0  a\tb
// c " one blank after the third number is the divider and the rest is text, its leading blank
// included. "1025 1 7" is accepted as a plain notice with both numbers set to 0, but "1025 1 7 a
// b" is refused.
TEST_P(TextRequests, AreDeliveredWithTheirTextOrRefused) {
    const TextRequestCase& c = GetParam();
    std::optional<platform::InstanceRequest> parsed = platform::ParseInstanceRequest(c.Line);
    std::optional<platform::InstanceRequest> delivered =
        parsed ? platform::AcceptInstanceRequest(*parsed) : std::nullopt;
    ASSERT_EQ(delivered.has_value(), c.Message.has_value());
    if (!delivered)
        return;
    EXPECT_EQ(delivered->Message, *c.Message);
    EXPECT_EQ(delivered->WParam, c.WParam);
    // Zero even with a text, which is held in Text at this stage; the window finds its address in
    // lParam on delivery.
    EXPECT_EQ(delivered->LParam, 0);
    EXPECT_EQ(delivered->Text, c.Text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, TextRequests,
    testing::Values(
        TextRequestCase{"FieldsKeepBlanksAndTabs", "1025 1 0  a\tb  c ", 1025, 1, " a\tb  c "},
        TextRequestCase{"EmptyFields", "1025 1 0 ", 1025, 1, ""},
        TextRequestCase{"FieldsWhileSending", "1025 2 0 ring TR 57 1 18.2", 1025, 2,
                        "ring TR 57 1 18.2"},
        TextRequestCase{"CarriageReturnBeforeTheFeedDropped", "1025 1 0 a b\r", 1025, 1, "a b"},
        TextRequestCase{"FieldsWithAnLParamRefused", "1025 1 7 a b", std::nullopt, 0, {}},
        TextRequestCase{"PlainNoticeNumbersCarryNothing", "1025 1 7", 1025, 0, {}},
        TextRequestCase{"PlainNoticeWithTrailingBlanks", "1025 0 0  ", 1025, 0, {}},
        TextRequestCase{"TextOnThePlainNoticeRefused", "1025 0 0 0", std::nullopt, 0, {}},
        TextRequestCase{"OpenAnAbsolutePath", "1026 0 0 /home/me/a job.nc", 1026, 0,
                        "/home/me/a job.nc"},
        TextRequestCase{"OpenARelativePathRefused", "1026 0 0 job.nc", std::nullopt, 0, {}},
        TextRequestCase{"OpenWithoutAPathRefused", "1026 0 0", std::nullopt, 0, {}},
        TextRequestCase{"TextOnTheCancelCommandRefused", "273 2 0 now", std::nullopt, 0, {}},
        TextRequestCase{"ALineBreakInsideRefused", "1025 1 0 a\rb", std::nullopt, 0, {}}),
    CaseName());
// clang-format on

TEST_F(Instances, TextsReachTheWindowWhole) {
    RecordingWindow window;
    platform::InstanceServer server(window);
    ASSERT_TRUE(server.Listen());
    std::string path = server.SocketPath().toStdString();
    const std::string fields = "20x10  FT1 50\t0 0 ";
    const std::string file = "/tmp/" + std::string(3000, 'n') + ".nc";
    auto withFields = FromOtherProgram([&] {
        return platform::SendInstanceText(path, platform::WM_NCDATA_ARRIVED,
                                          platform::kNcDataWithJobFields, fields);
    });
    auto open = FromOtherProgram(
        [&] { return platform::SendInstanceText(path, platform::WM_OPEN_NC_FILE, 0, file); });
    EXPECT_EQ(withFields, std::optional<std::intptr_t>(41));
    EXPECT_EQ(open, std::optional<std::intptr_t>(42));
    ASSERT_EQ(window.received.size(), 2u);
    EXPECT_EQ(window.received[0].Text, fields);
    EXPECT_EQ(window.received[1].Text, file);
    // What cannot travel on one line is not sent at all.
    EXPECT_FALSE(platform::SendInstanceText(path, platform::WM_OPEN_NC_FILE, 0, "/a\nb"));
    EXPECT_EQ(window.received.size(), 2u);
}

TEST_F(Instances, AfterStopListeningNothingReachesTheWindow) {
    RecordingWindow window;
    platform::InstanceServer server(window);
    ASSERT_TRUE(server.Listen());
    std::string path = server.SocketPath().toStdString();
    server.StopListening();
    auto answer = FromOtherProgram([&] { return SendInstanceMessage(path, 0x401, 0, 0); });
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(window.received.empty());
    EXPECT_TRUE(FromOtherProgram([] { return platform::ListInstances(); }).empty());
}

TEST_F(Instances, ListingFindsLiveWindowsAndClearsLeftovers) {
    EXPECT_TRUE(platform::ListInstances().empty());
    RecordingWindow window;
    platform::InstanceServer server(window);
    ASSERT_TRUE(server.Listen());

    // A socket left by a process that ended: bound, then never listened on.
    std::string stale = platform::InstanceFolder() + "/window-999999.sock";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    platform::SocketAddress address(stale);
    ASSERT_TRUE(address.Valid());
    // Binding creates the socket file and closing the descriptor does not remove it, so a name
    // stays behind at which nobody listens.
    ASSERT_EQ(bind(fd, address.Get(), address.Size()), 0);
    close(fd);

    auto listed = FromOtherProgram([] { return platform::ListInstances(); });
    EXPECT_EQ(listed, std::vector<std::string>{server.SocketPath().toStdString()});
    struct stat info {};
    EXPECT_NE(lstat(stale.c_str(), &info), 0);
    EXPECT_TRUE(window.received.empty()); // a probe is not a message
}

// Another program lists the windows again and again while windows start: a
// window whose socket is bound but not yet listening is never taken for a
// leftover and removed, which would leave it running unreachable.
TEST_F(Instances, AWindowThatStartsWhileOthersListIsNeverTakenForALeftover) {
    std::atomic<bool> listing = true;
    std::thread other([&] {
        while (listing)
            platform::ListInstances();
    });
    int unreachable = 0;
    for (int start = 0; start < 300; ++start) {
        // The server is declared after the window it refers to, so it is destroyed first. Both go
        // at the end of each round, which gives the listing thread many starts and ends to run
        // into.
        RecordingWindow window;
        platform::InstanceServer server(window);
        ASSERT_TRUE(server.Listen());
        struct stat info {};
        if (lstat(server.SocketPath().toStdString().c_str(), &info) != 0)
            ++unreachable;
    }
    listing = false;
    other.join();
    EXPECT_EQ(unreachable, 0) << "windows whose socket a listing removed";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(platform::InstanceFolder()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "nothing is left behind";
}

TEST_F(Instances, FolderOpenToOthersIsNotUsed) {
    std::string folder = platform::InstanceFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // chmod is used because, unlike the mode given to mkdir, it is not cut down by the umask.
    // InstanceFolder does not put the mode right: it returns an empty string, and Listen then
    // fails.
    chmod(folder.c_str(), 0777);
    EXPECT_EQ(platform::InstanceFolder(), "");
    RecordingWindow window;
    platform::InstanceServer server(window);
    EXPECT_FALSE(server.Listen());
}

} // namespace
