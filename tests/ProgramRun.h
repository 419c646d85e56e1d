#pragma once

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Running one of our programs as a child, as a script would, and taking what
// it printed.

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct ProgramRun {
    int Status = -1; // exit status, or 128 + the signal that ended it
    std::string Out;
    std::string Err;
};

// Runs argv (argv[0] a path) with standard input from input, its output
// collected through files in scratch (removed afterwards). The variables in
// unset are removed from the child's environment.
inline ProgramRun RunProgram(const std::vector<std::string>& argv,
                             const std::filesystem::path& scratch,
                             const std::string& input = "/dev/null",
                             const std::vector<std::string>& unset = {}) {
    static int counter = 0;
    const std::string tag = std::to_string(getpid()) + "-" + std::to_string(counter++);
    const std::filesystem::path out = scratch / ("stdout-" + tag);
    const std::filesystem::path err = scratch / ("stderr-" + tag);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(input.c_str(), O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0)
            _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        for (const std::string& name : unset)
            unsetenv(name.c_str());
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    ProgramRun run;
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.Out = ReadFile(out);
    run.Err = ReadFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}
