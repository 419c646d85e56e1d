#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Where one standard stream of a child goes.
enum class ChildStream {
    Null,    // /dev/null
    Inherit, // this test program's own
    Pipe,    // a pipe: Send() writes the child's input, ReadLine() reads its output
    Capture, // output kept whole, readable at any time with Output() / Errors()
};

struct ChildOptions {
    ChildStream Input = ChildStream::Null;
    std::string InputFile{}; // when set, standard input comes from this file
    ChildStream Output = ChildStream::Capture;
    ChildStream Errors = ChildStream::Capture;
    std::string ErrorsFile{};         // when set, standard error goes to this file (made afresh)
    std::string Folder{};             // the working folder; "" for ours
    std::vector<std::string> Unset{}; // variables taken out of the inherited environment
    // "NAME=value" entries that replace the inherited environment as a whole.
    std::optional<std::vector<std::string>> Environment{};
    // argv[0] is a program's name, looked up on PATH as a shell would.
    bool SearchPath = false;
};

// What a child that ran to its end left.
struct ProgramRun {
    int Status = -1; // exit status, 128 + the signal that ended it, -1 not started
    std::string Out;
    std::string Err;
};

// How long a child that should end by itself may take before the test
// gives up on it: a safety limit against a hung run, not a timing check.
inline constexpr std::chrono::seconds kChildLimit{300};

// One of our programs (or a system tool) as a child of the test, started at
// construction from argv (argv[0] a path, or a name with SearchPath). The child sees the
// test's environment as it is at that moment, less or instead of what the
// options say. A child still running at destruction gets SIGTERM, and
// SIGKILL if it has not ended within kChildLimit.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv, ChildOptions options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Whether it still runs; never blocks (reaps a child that has ended).
    bool Running();
    // Waits for the end and gives the exit status, 128 + the signal that
    // ended it, or -1 when it never started. After limit it is killed.
    int Wait(std::chrono::seconds limit = kChildLimit);
    void Signal(int number);
    // Waits for the end as Wait() does and gives what the child left.
    ProgramRun Finish(std::chrono::seconds limit = kChildLimit);

    // Standard input as a pipe: writes all of text; false when the child
    // no longer reads. CloseInput() gives the child the end of its input.
    bool Send(std::string_view text);
    void CloseInput();

    // Captured standard output and error: all the child wrote so far.
    std::string Output() const;
    std::string Errors() const;

    // Standard output as a pipe: the next line without its "\n"; nullopt
    // when the output has ended or the deadline passed first.
    std::optional<std::string> ReadLine(std::chrono::steady_clock::time_point deadline);

private:
    void Record(int rawStatus);

    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
    int input_ = -1;  // our end of the input pipe
    int output_ = -1; // our end of the output pipe, or the captured output
    int errors_ = -1; // the captured errors
    bool outputIsPipe_ = false;
    std::string pending_; // read from the output pipe, not yet a whole line
};

// Runs argv to its end with its output and errors captured.
ProgramRun RunProgram(std::vector<std::string> argv, ChildOptions options = {});

// The pid of a process that has ended: a pid no living process has (until
// the system hands it out again, which takes a long while).
pid_t EndedProcessId();
