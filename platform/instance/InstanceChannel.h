#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How other programs of the same user reach Velmora's running main windows,
// in place of finding top-level windows by their user data and sending them
// messages. Each main window that carries SpoolTag listens on one local
// (Unix-domain) socket in a private per-user folder; the folder (mode 0700,
// ours, not a link) and a check of the peer's user keep other users out.
//
// The conversation is one request line and one answer line, in ASCII:
//   request: "<message> <wParam> <lParam>\n" in decimal, for example
//            "1025 0 0\n"  (WM_NCDATA_ARRIVED: reload the spool file) or
//            "273 2 0\n"   (WM_COMMAND with IDCANCEL: cancel jobs and close);
//   answer:  "<result>\n" once the window has handled it, or "refused\n" for
//            any other message. The server then closes the connection.

// The value a main window holds as its tag; a socket in the folder stands for
// a window that carries it.
inline constexpr std::uint32_t SpoolTag = 0x53504C52;

// The private folder of the sockets, created when missing; "" when it cannot
// be made or is not safe (a link, someone else's, open to others).
std::string InstanceFolder();

// Why InstanceFolder() gives "", in words naming the folder ("" when it
// gives one): for the one line a window shows when it cannot be reached.
std::string InstanceFolderProblem();

// The socket path for a window of this process (one per process).
std::string InstanceSocketPath();

// Sockets of running windows, oldest first. Sockets left behind by ended
// processes are removed on the way.
std::vector<std::string> ListInstances();

// Whether a request may be delivered at all: WM_NCDATA_ARRIVED, and
// WM_COMMAND with IDCANCEL.
bool IsAcceptedInstanceMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// Parses one request line (without its line feed); nullopt when malformed.
struct InstanceRequest {
    unsigned Message = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
};
std::optional<InstanceRequest> ParseInstanceRequest(const std::string& line);

// Sends one message to the window behind socketPath and waits until it has
// been handled. Returns the window's result, or nullopt when the window is
// gone, refused the message or hung up.
std::optional<std::intptr_t> SendInstanceMessage(const std::string& socketPath, unsigned message,
                                                 std::uintptr_t wParam, std::intptr_t lParam);

// How a request went, for callers that tell a refusal from silence.
enum class InstanceReply {
    Handled,  // Result holds the window's result
    Refused,  // the window answered "refused": it did not carry the request out
    NoAnswer, // no answer within the time given, or the window hung up
    Gone,     // nobody listens on the socket any more
};
struct InstanceAnswer {
    InstanceReply Reply = InstanceReply::Gone;
    std::intptr_t Result = 0;
};

// SendInstanceMessage with an end: waits at most timeout for the connection
// and the answer together (without one, for as long as the window takes).
InstanceAnswer SendInstanceRequest(const std::string& socketPath, unsigned message,
                                   std::uintptr_t wParam, std::intptr_t lParam,
                                   std::optional<std::chrono::milliseconds> timeout);

} // namespace platform
