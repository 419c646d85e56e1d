#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The virtual engraver as a child process: commands go to its standard
// input, its event lines are read from its standard output. It inherits the
// test's VELMORA_HOME, so it declares its port where the test discovers.
class EngraverProcess {
public:
    explicit EngraverProcess(std::vector<std::string> arguments)
        : child_(WithProgram(std::move(arguments)), {.Input = ChildStream::Pipe,
                                                     .Output = ChildStream::Pipe,
                                                     .Errors = ChildStream::Inherit}) {}

    // Reads event lines until one begins with prefix; returns it, or "" when
    // the engraver ended or the safety limit passed first.
    std::string WaitForEvent(const std::string& prefix,
                             std::chrono::seconds limit = std::chrono::seconds(120)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::optional<std::string> line = child_.ReadLine(deadline)) {
            lines_.push_back(*line);
            if (line->compare(0, prefix.size(), prefix) == 0)
                return *line;
        }
        return {};
    }

    // A command to an engraver that has gone is lost (the result is
    // dropped): the next wait for its event shows it.
    void Command(const std::string& text) { child_.Send(text + "\n"); }

    // Ends it (quit) and waits; returns its exit status.
    int Quit() {
        Command("quit");
        return Wait();
    }
    int Wait() { return child_.Wait(); }

    bool Started() const { return child_.Started(); }
    pid_t Pid() const { return child_.Pid(); }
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
    static std::vector<std::string> WithProgram(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), VIRTUAL_ENGRAVER);
        return arguments;
    }

    ChildProcess child_;
    std::vector<std::string> lines_;
};
