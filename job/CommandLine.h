#pragma once

#include <optional>
#include <string>
#include <vector>

namespace job {

// The command line as the start-up reads it. An argument that does not
// begin with "-" and names an existing regular file (by an absolute path or
// a relative one, "job.nc" as well as "./job.nc") is an NC data file,
// opened as "Open..." opens it. Of the other arguments, those that begin with "-" or "/" are flags
// and are skipped; the first of the rest is the file argument, which carries the five job fields as
// one text. The shell has already split the line into arguments, a pair of quotes keeping blanks
// inside one (so "20x10 FT1 50 0 0" in quotes is one argument, the same five words without quotes
// are five).
std::optional<std::string> FileArgument(const std::vector<std::string>& arguments);
std::optional<std::string> FileArgument(int argc, char** argv);

// Whether the argument names an NC data file (see above).
bool IsNcFileArgument(const std::string& argument);

// The NC data files among the arguments, in their order, as absolute paths
// (a relative one taken from the current folder).
std::vector<std::string> NcFileArguments(const std::vector<std::string>& arguments);

} // namespace job
