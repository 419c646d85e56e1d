#pragma once

#include <string>
#include <vector>

namespace velmora_job {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // refused job, missing file, I/O error
inline constexpr int kExitUsage = 2;  // bad option or arguments
inline constexpr int kExitCheck = 3;  // --check refused a job that leaves its plate or ring

// One subcommand of velmora-job. Each lives in its own file and registers
// itself with a static SubcommandRegistration, so a new subcommand is one
// new source file.
struct Subcommand {
    const char* Name;
    const char* Summary; // one line for the overview
    const char* Usage;   // full usage text, printed by "velmora-job help NAME" and on errors
    int (*Run)(const std::vector<std::string>& args); // arguments after the name
};

const std::vector<Subcommand>& Subcommands();

struct SubcommandRegistration {
    explicit SubcommandRegistration(const Subcommand& command);
};

// "velmora-job: " + message on standard error.
void PrintError(const std::string& message);

} // namespace velmora_job
