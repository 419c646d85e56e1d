#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// The virtual engraver as a child process: commands go to its standard
// input, its event lines are read from its standard output. It inherits the
// test's VELMORA_HOME, so it declares its port where the test discovers.
class EngraverProcess {
public:
    explicit EngraverProcess(std::vector<std::string> arguments) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> all = {VIRTUAL_ENGRAVER};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, VIRTUAL_ENGRAVER, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }

    ~EngraverProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            Wait();
        }
        if (input_ >= 0)
            close(input_);
        if (output_ >= 0)
            close(output_);
    }
    EngraverProcess(const EngraverProcess&) = delete;
    EngraverProcess& operator=(const EngraverProcess&) = delete;

    // Reads event lines until one begins with prefix; returns it, or "" when
    // the engraver ended or the safety limit passed first.
    std::string WaitForEvent(const std::string& prefix,
                             std::chrono::seconds limit = std::chrono::seconds(120)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            std::string::size_type newline;
            while ((newline = pending_.find('\n')) != std::string::npos) {
                std::string line = pending_.substr(0, newline);
                pending_.erase(0, newline + 1);
                lines_.push_back(line);
                if (line.compare(0, prefix.size(), prefix) == 0)
                    return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || output_ < 0)
                return {};
            pollfd fd{output_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char bytes[512];
            ssize_t n = read(output_, bytes, sizeof bytes);
            if (n <= 0)
                return {};
            pending_.append(bytes, static_cast<std::size_t>(n));
        }
    }

    void Command(const std::string& text) {
        std::string line = text + "\n";
        [[maybe_unused]] ssize_t ignored = write(input_, line.data(), line.size());
    }

    // Ends it (quit) and waits; returns its exit status.
    int Quit() {
        Command("quit");
        return Wait();
    }
    int Wait() {
        if (pid_ <= 0)
            return -1;
        if (!exited_) {
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return status_;
    }

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    const std::vector<std::string>& Lines() const { return lines_; }

    // The "key=value" lines of a summary file (repeated keys: the last).
    static std::map<std::string, std::string> ReadSummary(const std::string& path) {
        std::map<std::string, std::string> values;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            auto equals = line.find('=');
            if (equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return values;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool exited_ = false;
    int status_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
};
