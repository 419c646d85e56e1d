#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How other programs of the same user reach Velmora's running main windows
// and hand them requests (a new job, "close"). Each main window that carries SpoolTag listens on
// one local (Unix-domain) socket in a private per-user folder; the folder (mode 0700, ours, not a
// link) and a check of the peer's user keep other users out.
//
// The conversation is one request line and one answer line:
//   request: "<message> <wParam> <lParam>\n" in decimal, for example
//            "1025 0 0\n"  (WM_NCDATA_ARRIVED: reload the spool file) or
//            "273 2 0\n"   (WM_COMMAND with IDCANCEL: cancel jobs and close);
//            or, for a message that carries a text, "<message> <wParam> 0
//            <text>\n" (the text runs to the line's end, blanks and TABs
//            included), for example
//            "1025 1 0 20x10 FT1 50 0 0\n" (the spool file with these job
//                                          fields),
//            "1025 2 0 20x10 FT1 50 0 0\n" (the same, only while a job is
//                                          being sent),
//            "1026 0 0 /home/me/job.nc\n"  (open that NC data file);
//            the window is given a pointer to the text as lParam;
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

// The longest request line, its line feed included: room for a path of
// PATH_MAX bytes, and for five job fields of 259 characters each.
inline constexpr std::size_t kMaxInstanceRequest = 8192;

struct InstanceRequest {
    unsigned Message = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    // The text after the three numbers, when the line has one.
    std::optional<std::string> Text;
};

// Parses one request line (without its line feed; a CR before it is
// dropped); nullopt when malformed.
std::optional<InstanceRequest> ParseInstanceRequest(const std::string& line);

// What a request delivers to the window, or nullopt when it is refused:
//   WM_NCDATA_ARRIVED without a text (any wParam and lParam, which carry
//     nothing): delivered as (kNcDataOnly, 0);
//   WM_NCDATA_ARRIVED, kNcDataWithJobFields or kNcDataWhileSending, lParam 0,
//     with a text (the job fields, which may be empty);
//   WM_OPEN_NC_FILE, wParam 0, lParam 0, with an absolute path as the text;
//   WM_COMMAND with IDCANCEL and lParam 0.
// A text is never given to a message that takes none; blanks after the
// three numbers count as no text.
std::optional<InstanceRequest> AcceptInstanceRequest(const InstanceRequest& request);

// Whether a text can travel in a request: no line break and no zero byte,
// and short enough for the request line.
bool IsSendableInstanceText(const std::string& text);

// How long a client waits for a window's answer: a window answers a request
// as soon as it has carried it out, before any question that follows.
inline constexpr std::chrono::seconds kInstanceAnswerTimeout{10};

// Sends one message to the window behind socketPath and waits until it has
// been handled, kInstanceAnswerTimeout at most (a request the window has not
// taken by then is dropped by it). Returns the window's result, or nullopt
// when the window is gone, refused the message, hung up or did not answer.
std::optional<std::intptr_t> SendInstanceMessage(const std::string& socketPath, unsigned message,
                                                 std::uintptr_t wParam, std::intptr_t lParam);
// The same for a message that carries a text (lParam 0 on the line); nullopt
// also when the text cannot be sent (IsSendableInstanceText).
std::optional<std::intptr_t> SendInstanceText(const std::string& socketPath, unsigned message,
                                              std::uintptr_t wParam, const std::string& text);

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
// The same for a message that carries a text; Refused when the text cannot
// be sent (IsSendableInstanceText).
InstanceAnswer SendInstanceTextRequest(const std::string& socketPath, unsigned message,
                                       std::uintptr_t wParam, const std::string& text,
                                       std::optional<std::chrono::milliseconds> timeout);

} // namespace platform
