/*
 * Starts a program with posix_spawn, routes its standard streams and collects its exit status. The
 * constructor lists the stream and folder changes, builds the environment and arguments, and
 * spawns. Running and Wait reap the child and store its status through Record; from then on ended_
 * keeps the pid from being waited for or signalled again. Captured output lies in a memory file
 * that can be read again from its start, while piped output is consumed by ReadLine through
 * pending_.
 */
#include "support/ChildProcess.h"

#include "platform/WriteAll.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137.
int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// The environment the child starts with, as "NAME=value" entries.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
    // A given environment is taken as it is, so Unset has no effect on it.
    if (options.Environment)
        return *options.Environment;
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The whole name is compared, so unsetting "PATH" leaves a variable such as "PATH_EXTRA"
        // in place.
        const std::string name = text.substr(0, text.find('='));
        bool unset = false;
        for (const std::string& removed : options.Unset)
            unset = unset || removed == name;
        if (!unset)
            entries.push_back(text);
    }
    return entries;
}

// The pointers lead into the strings of words, which must stay alive and unchanged until the spawn
// is done. The null at the end marks where the list stops.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string ReadWhole(int fd) {
    std::string bytes;
    if (fd < 0)
        return bytes;
    char chunk[65536];
    for (off_t at = 0;;) {
        // The child's descriptor shares its file offset with ours. pread leaves that offset alone,
        // where read would move the place at which the child writes next.
        ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

void Close(int& fd) {
    if (fd >= 0)
        ::close(fd);
    // With -1 stored, a second Close does nothing, as when CloseInput comes before the destructor.
    fd = -1;
}

// The file actions for one output stream (1 or 2); gives our end, or -1.
int RouteOutput(posix_spawn_file_actions_t& actions, int target, ChildStream stream,
                std::vector<int>& childEnds) {
    switch (stream) {
    case ChildStream::Null:
        posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
        return -1;
    case ChildStream::Inherit:
        return -1;
    case ChildStream::Pipe:
        if (target == 1) {
            int ends[2];
            // Close-on-exec keeps both original ends out of the child; the copy made by dup2 does
            // not carry the flag and stays open there.
            if (pipe2(ends, O_CLOEXEC) != 0)
                return -1;
            posix_spawn_file_actions_adddup2(&actions, ends[1], target);
            childEnds.push_back(ends[1]);
            return ends[0];
        }
        [[fallthrough]]; // standard error is only ever captured
    case ChildStream::Capture: {
        // A memory file takes output without a reader, so the child never blocks on a full pipe
        // while the test waits for its end.
        int memory = memfd_create(target == 1 ? "child-output" : "child-errors", MFD_CLOEXEC);
        if (memory >= 0)
            posix_spawn_file_actions_adddup2(&actions, memory, target);
        return memory;
    }
    }
    return -1;
}

} // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, ChildOptions options) {
    // pid_ and status_ keep their -1, so the child counts as never started.
    if (argv.empty())
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::vector<int> childEnds; // closed here once the child has its copies
    // An input file wins over options.Input. Without one, both Null and Capture end up at
    // /dev/null.
    if (!options.InputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 0, options.InputFile.c_str(), O_RDONLY, 0);
    } else if (options.Input == ChildStream::Pipe) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
            childEnds.push_back(ends[0]);
            input_ = ends[1];
        }
    } else if (options.Input != ChildStream::Inherit) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    output_ = RouteOutput(actions, 1, options.Output, childEnds);
    outputIsPipe_ = options.Output == ChildStream::Pipe;
    if (!options.ErrorsFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.ErrorsFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else
        errors_ = RouteOutput(actions, 2, options.Errors, childEnds);
    // File actions run in the order they were added, so relative input and error files are opened
    // from our folder before the child changes to its own.
    if (!options.Folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.Folder.c_str());
    std::vector<std::string> environment = ChildEnvironment(options);
    std::vector<char*> envp = Pointers(environment);
    std::vector<char*> args = Pointers(argv);
    auto spawn = options.SearchPath ? posix_spawnp : posix_spawn;
    // posix_spawn returns an error number and may leave the pid undefined on failure, so -1 is set
    // here for Started().
    if (spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // If we kept the write end of the output pipe, ReadLine would never see the output end; if we
    // kept the read end of the input, Send would not notice that the child had gone.
    for (int end : childEnds)
        ::close(end);
}

ChildProcess::~ChildProcess() {
    if (Started() && !ended_) {
        ::kill(pid_, SIGTERM);
        // Wait also reaps the child, so no zombie is left, and kills it if SIGTERM has not ended
        // it within the default limit.
        Wait();
    }
    Close(input_);
    Close(output_);
    Close(errors_);
}

void ChildProcess::Record(int rawStatus) {
    ended_ = true;
    status_ = StatusOf(rawStatus);
}

bool ChildProcess::Running() {
    if (!Started() || ended_)
        return false;
    int raw = 0;
    // With WNOHANG, waitpid gives 0 while the child runs, and its pid just once, when it is
    // reaped.
    if (::waitpid(pid_, &raw, WNOHANG) == pid_)
        Record(raw);
    return !ended_;
}

int ChildProcess::Wait(std::chrono::seconds limit) {
    if (!Started() || ended_)
        return status_;
    const pid_t pid = pid_;
    // waitpid has no time limit, so it blocks in a thread of its own while this one waits on the
    // future for at most limit.
    auto raw = std::async(std::launch::async, [pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    });
    if (raw.wait_for(limit) != std::future_status::ready)
        ::kill(pid_, SIGKILL);
    // After a SIGKILL the thread's waitpid returns too, so get() ends and the status is 137.
    Record(raw.get());
    return status_;
}

ProgramRun ChildProcess::Finish(std::chrono::seconds limit) {
    ProgramRun run;
    // The wait comes first so that the captured output is complete when it is read. For a piped
    // output, Out stays empty.
    run.Status = Wait(limit);
    run.Out = Output();
    run.Err = Errors();
    return run;
}

void ChildProcess::Signal(int number) {
    // Both checks matter: kill with -1 would signal every process we may signal, and a reaped pid
    // may already belong to another.
    if (Started() && !ended_)
        ::kill(pid_, number);
}

bool ChildProcess::Send(std::string_view text) {
    return input_ >= 0 && platform::WriteAll(input_, text);
}

void ChildProcess::CloseInput() { Close(input_); }

std::string ChildProcess::Output() const {
    return outputIsPipe_ ? std::string() : ReadWhole(output_);
}

std::string ChildProcess::Errors() const { return ReadWhole(errors_); }

std::optional<std::string> ChildProcess::ReadLine(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Buffered lines are served first, even past the deadline. After a read of "a\nb\nc" two
        // calls give "a" and "b", and "c" waits for its newline.
        std::string::size_type newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        if (!outputIsPipe_ || output_ < 0)
            return std::nullopt;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd ready{output_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the time left is worked out
        // afresh.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char bytes[512];
        ssize_t n = ::read(output_, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        // At the end of the output, a last piece without a newline stays in pending_ and is not
        // returned.
        if (n <= 0)
            return std::nullopt;
        pending_.append(bytes, static_cast<std::size_t>(n));
    }
}

ProgramRun RunProgram(std::vector<std::string> argv, ChildOptions options) {
    options.Output = ChildStream::Capture;
    options.Errors = ChildStream::Capture;
    return ChildProcess(std::move(argv), std::move(options)).Finish();
}

pid_t EndedProcessId() {
    pid_t child = ::fork();
    // _exit skips the exit handlers and stream buffers copied from the test program, which would
    // otherwise run or be written twice.
    if (child == 0)
        ::_exit(0);
    // Until it is reaped, an ended child stays a zombie whose pid still counts as existing. If
    // fork fails, -1 is returned.
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return child;
}
