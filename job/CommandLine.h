#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// The command line as the start-up reads it: arguments that begin with "-" or
// "/" are flags and are skipped; the first other argument is the file
// argument, which carries the five job fields as one text. The shell has
// already split the line into arguments, a pair of quotes keeping blanks
// inside one (so "20x10 FT1 50 0 0" in quotes is one argument, the same five
// words without quotes are five).
std::optional<std::string> FileArgument(const std::vector<std::string>& arguments);
std::optional<std::string> FileArgument(int argc, char** argv);

} // namespace app
