#include "job/CommandLine.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace job {

bool IsNcFileArgument(const std::string& argument) {
    // Any name of an existing regular file, "plate-a.nc" as well as
    // "./plate-a.nc"; an option ("-platform") is never looked up.
    struct stat info {};
    return !argument.empty() && !argument.starts_with('-') &&
           ::stat(argument.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> FileArgument(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (!argument.empty() && (argument.front() == '-' || argument.front() == '/'))
            continue;
        if (IsNcFileArgument(argument))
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

std::vector<std::string> NcFileArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (!IsNcFileArgument(argument))
            continue;
        // A leading "./" says nothing the current folder does not; ".." is
        // kept, as it may step back out of a link.
        std::string_view relative = argument;
        while (relative.starts_with("./"))
            relative.remove_prefix(2);
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(relative, error);
        files.push_back(error ? argument : absolute.string());
    }
    return files;
}

} // namespace job
