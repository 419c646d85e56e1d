// velmora-job: builds, inspects (and, with its send subcommand, transmits)
// Velmora jobs from the command line, for scripts and CAM integration.
#include "tools/velmora-job/Subcommand.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace velmora_job {

namespace {

// Turns a command line into a call of one registered subcommand and hands its result back as the
// exit status. Static SubcommandRegistration objects fill one shared list, which the overview, the
// help lookup and the dispatch all read. Main answers version and help requests itself, finds the
// first argument by exact name, and passes on just the arguments after it.
std::vector<Subcommand>& Registry() {
    // Built on the first call, so a registration in another source file finds a live list whatever
    // order the files' statics are initialized in.
    static std::vector<Subcommand> commands;
    return commands;
}

void PrintOverview(std::FILE* out) {
    std::fprintf(out, "Usage: velmora-job COMMAND [options] [FILE]\n\nCommands:\n");
    // A copy is sorted; the shared list keeps its order, and pointers from Find still name the
    // same entries.
    std::vector<Subcommand> commands = Subcommands();
    std::sort(commands.begin(), commands.end(), [](const Subcommand& a, const Subcommand& b) {
        return std::string(a.Name) < b.Name;
    });
    // The summaries start in one column, after the longest name.
    int width = 9; // "--version"
    // A 12-letter name widens the column to 12 for the fixed rows below too.
    for (const Subcommand& c : commands)
        width = std::max(width, static_cast<int>(std::strlen(c.Name)));
    for (const Subcommand& c : commands)
        std::fprintf(out, "  %-*s  %s\n", width, c.Name, c.Summary);
    std::fprintf(out, "  %-*s  %s\n", width, "help",
                 "show the usage of a command: velmora-job help COMMAND");
    std::fprintf(out, "\nOptions:\n  %-*s  %s\n  %-*s  %s\n", width, "--help", "show this text",
                 width, "--version", "show the version");
    std::fprintf(out,
                 "\nExit status: 0 done, 1 failed (refused job, missing file), 2 usage error,\n"
                 "3 refused by --check.\n");
}

// The pointer leads into the shared list, so a later registration may invalidate it. The first of
// two equal names wins; no match gives null.
const Subcommand* Find(const std::string& name) {
    for (const Subcommand& c : Subcommands())
        if (name == c.Name)
            return &c;
    return nullptr;
}

} // namespace

const std::vector<Subcommand>& Subcommands() { return Registry(); }

SubcommandRegistration::SubcommandRegistration(const Subcommand& command) {
    Registry().push_back(command);
}

void PrintError(const std::string& message) {
    std::fprintf(stderr, "velmora-job: %s\n", message.c_str());
}

} // namespace velmora_job

int main(int argc, char** argv) {
    using namespace velmora_job;
    // Numbers are read and written the same way whatever the operator's locale.
    std::setlocale(LC_ALL, "C");
    std::vector<std::string> args(argv + 1, argv + argc);
    // A missing command is a usage error, so the overview goes to standard error; help that was
    // asked for goes to standard output with status 0.
    if (args.empty()) {
        PrintOverview(stderr);
        return kExitUsage;
    }
    const std::string& name = args[0];
    if (name == "--version") {
        std::printf("velmora-job %s\n", VELMORA_VERSION);
        return kExitOk;
    }
    if (name == "--help" || name == "-h" || name == "help") {
        if (args.size() > 1) {
            const Subcommand* command = Find(args[1]);
            if (!command) {
                PrintError("unknown command '" + args[1] + "'");
                return kExitUsage;
            }
            std::fputs(command->Usage, stdout);
            return kExitOk;
        }
        PrintOverview(stdout);
        return kExitOk;
    }
    const Subcommand* command = Find(name);
    if (!command) {
        PrintError("unknown command '" + name + "' (see velmora-job --help)");
        return kExitUsage;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // A help flag anywhere after the name wins over running, even where it stands as another
    // option's value.
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end() ||
        std::find(rest.begin(), rest.end(), "-h") != rest.end()) {
        std::fputs(command->Usage, stdout);
        return kExitOk;
    }
    return command->Run(rest);
}
