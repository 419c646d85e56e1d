#include "platform/instance/InstanceChannel.h"

#include "platform/Paths.h"
#include "platform/WindowMessages.h"
#include "platform/WriteAll.h"
#include "platform/instance/SocketAddress.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kSocketPrefix[] = "window-";
constexpr char kSocketSuffix[] = ".sock";
// The longest answer line: a number or "refused".
constexpr std::size_t kMaxAnswer = 64;

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline for poll: -1 without a deadline.
int RemainingMs(const std::optional<Clock::time_point>& deadline) {
    if (!deadline)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Connects to the socket; -1 (errno set) when nobody listens there, or when
// the window's queue stays full until the deadline (EAGAIN). With wait false
// a full queue is not waited for: it shows a window that lives.
int Connect(const std::string& path, const std::optional<Clock::time_point>& deadline,
            bool wait = true) {
    SocketAddress address(path);
    if (!address.Valid())
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A local connect that cannot be queued fails at once with EAGAIN; it is
    // tried again while the window works through its queue.
    while (connect(fd, address.Get(), address.Size()) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !wait || RemainingMs(deadline) == 0) {
            int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The listener must be us: a socket of another user cannot be in our
    // private folder, but the check costs nothing.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Waits until fd can be read or written (events), or the deadline passes.
bool WaitFor(int fd, short events, const std::optional<Clock::time_point>& deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        int ready = poll(&entry, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

template <typename Number> bool ParseNumber(std::string_view text, Number& value) {
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

namespace {

// The folder of the sockets, made when missing; "" and why (problem) when it
// cannot be made or is not safe.
std::string FindInstanceFolder(std::string& problem) {
    std::string base = PrivateTempDirectory();
    if (base.empty()) {
        problem = PrivateTempDirectoryProblem();
        return {};
    }
    std::string folder = JoinPath(base, "velmora-windows");
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = "the folder " + folder + " cannot be made: " + std::strerror(errno);
        return {};
    }
    problem = PrivateFolderProblem(folder);
    return problem.empty() ? folder : std::string();
}

} // namespace

std::string InstanceFolder() {
    std::string problem;
    return FindInstanceFolder(problem);
}

std::string InstanceFolderProblem() {
    std::string problem;
    FindInstanceFolder(problem);
    return problem;
}

std::string InstanceSocketPath() {
    std::string folder = InstanceFolder();
    if (folder.empty())
        return {};
    return JoinPath(folder, kSocketPrefix + std::to_string(getpid()) + kSocketSuffix);
}

std::vector<std::string> ListInstances() {
    std::string folder = InstanceFolder();
    std::vector<std::pair<long long, std::string>> found;
    if (folder.empty())
        return {};
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    while (const dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(kSocketPrefix) || !name.ends_with(kSocketSuffix))
            continue;
        std::string path = JoinPath(folder, std::string(name));
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != geteuid())
            continue;
        int fd = Connect(path, std::nullopt, false);
        if (fd < 0) {
            // Nobody listens: the window's process ended without removing it.
            if (errno == ECONNREFUSED)
                unlink(path.c_str());
            // A full queue: the window lives and is busy with other clients.
            if (errno != EAGAIN)
                continue;
        } else {
            close(fd); // the server sees a connection without a request and drops it
        }
        long long started =
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        found.emplace_back(started, path);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [started, path] : found)
        paths.push_back(std::move(path));
    return paths;
}

std::optional<InstanceRequest> ParseInstanceRequest(const std::string& line) {
    std::string_view rest = line;
    if (rest.ends_with('\r'))
        rest.remove_suffix(1);
    if (rest.size() >= kMaxInstanceRequest ||
        rest.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return std::nullopt;
    // Blanks before the first number are tolerated, as they always were.
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    std::string_view parts[3];
    bool more = true;
    for (int i = 0; i < 3; ++i) {
        if (!more)
            return std::nullopt; // fewer than three numbers
        std::size_t space = rest.find(' ');
        parts[i] = rest.substr(0, space);
        more = space != std::string_view::npos;
        rest = more ? rest.substr(space + 1) : std::string_view();
    }
    InstanceRequest request;
    if (!ParseNumber(parts[0], request.Message) || !ParseNumber(parts[1], request.WParam) ||
        !ParseNumber(parts[2], request.LParam))
        return std::nullopt;
    if (more)
        request.Text = std::string(rest);
    return request;
}

std::optional<InstanceRequest> AcceptInstanceRequest(const InstanceRequest& request) {
    const bool blank = !request.Text || request.Text->find_first_not_of(" \t") == std::string::npos;
    InstanceRequest delivered;
    delivered.Message = request.Message;
    if (request.Message == WM_NCDATA_ARRIVED) {
        const bool withFields =
            request.WParam == kNcDataWithJobFields || request.WParam == kNcDataWhileSending;
        if (withFields && request.Text && request.LParam == 0) {
            delivered.WParam = request.WParam;
            delivered.Text = request.Text;
            return delivered;
        }
        // The plain notice: whatever its numbers, it carries nothing.
        if (blank)
            return delivered;
        return std::nullopt;
    }
    if (request.Message == WM_OPEN_NC_FILE) {
        if (request.WParam != 0 || request.LParam != 0 || !request.Text ||
            !request.Text->starts_with('/'))
            return std::nullopt;
        delivered.Text = request.Text;
        return delivered;
    }
    if (request.Message == WM_COMMAND && request.WParam == IDCANCEL && request.LParam == 0 &&
        blank) {
        delivered.WParam = IDCANCEL;
        return delivered;
    }
    return std::nullopt;
}

bool IsSendableInstanceText(const std::string& text) {
    // "<message> <wParam> 0 " takes at most 44 characters before the text.
    return text.size() + 64 < kMaxInstanceRequest &&
           text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

namespace {

// One request line out, one answer line back, within timeout when given.
InstanceAnswer Converse(const std::string& socketPath, const std::string& request,
                        std::optional<std::chrono::milliseconds> timeout) {
    std::optional<Clock::time_point> deadline;
    if (timeout)
        deadline = Clock::now() + *timeout;
    InstanceAnswer result;
    int fd = Connect(socketPath, deadline);
    if (fd < 0) {
        result.Reply = errno == EAGAIN ? InstanceReply::NoAnswer : InstanceReply::Gone;
        return result;
    }
    std::string answer;
    // The socket is non-blocking: a full buffer is waited for, up to the deadline.
    if (SendAll(fd, request, [&] { return WaitFor(fd, POLLOUT, deadline); })) {
        // Like a sent window message, this waits for as long as the window
        // takes to handle it, unless the caller gave an end.
        char chunk[kMaxAnswer];
        while (answer.find('\n') == std::string::npos && answer.size() <= kMaxAnswer) {
            ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && errno == EAGAIN && WaitFor(fd, POLLIN, deadline))
                continue;
            if (got <= 0)
                break;
            answer.append(chunk, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    result.Reply = InstanceReply::NoAnswer;
    std::size_t feed = answer.find('\n');
    if (feed == std::string::npos)
        return result;
    std::string_view line = std::string_view(answer).substr(0, feed);
    if (line == "refused") {
        result.Reply = InstanceReply::Refused;
    } else if (ParseNumber(line, result.Result)) {
        result.Reply = InstanceReply::Handled;
    }
    return result;
}

std::string RequestNumbers(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam);
}

std::optional<std::intptr_t> HandledResult(const InstanceAnswer& answer) {
    if (answer.Reply != InstanceReply::Handled)
        return std::nullopt;
    return answer.Result;
}

} // namespace

std::optional<std::intptr_t> SendInstanceMessage(const std::string& socketPath, unsigned message,
                                                 std::uintptr_t wParam, std::intptr_t lParam) {
    return HandledResult(
        SendInstanceRequest(socketPath, message, wParam, lParam, kInstanceAnswerTimeout));
}

std::optional<std::intptr_t> SendInstanceText(const std::string& socketPath, unsigned message,
                                              std::uintptr_t wParam, const std::string& text) {
    return HandledResult(
        SendInstanceTextRequest(socketPath, message, wParam, text, kInstanceAnswerTimeout));
}

InstanceAnswer SendInstanceTextRequest(const std::string& socketPath, unsigned message,
                                       std::uintptr_t wParam, const std::string& text,
                                       std::optional<std::chrono::milliseconds> timeout) {
    if (!IsSendableInstanceText(text))
        return InstanceAnswer{InstanceReply::Refused, 0};
    return Converse(socketPath, RequestNumbers(message, wParam, 0) + " " + text + "\n", timeout);
}

InstanceAnswer SendInstanceRequest(const std::string& socketPath, unsigned message,
                                   std::uintptr_t wParam, std::intptr_t lParam,
                                   std::optional<std::chrono::milliseconds> timeout) {
    return Converse(socketPath, RequestNumbers(message, wParam, lParam) + "\n", timeout);
}

} // namespace platform
