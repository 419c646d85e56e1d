#include "job/CommandLine.h"

namespace app {

std::optional<std::string> FileArgument(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (!argument.empty() && (argument.front() == '-' || argument.front() == '/'))
            continue;
        return argument;
    }
    return std::nullopt;
}

std::optional<std::string> FileArgument(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return FileArgument(arguments);
}

} // namespace app
