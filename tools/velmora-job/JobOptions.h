#pragma once

#include "job/JobSettings.h"
#include "tools/velmora-job/LoadNcDataFile.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora_job {

// The job options of "build" (and of any subcommand that builds a job):
// each setting is set only when given, so that the rest can default from the
// NC data file's job fields as in the main window.
struct JobOptions {
    std::optional<std::int32_t> Model;
    std::optional<std::int32_t> Vise;
    std::optional<std::int32_t> Measure;
    std::optional<std::int32_t> Method;
    std::optional<int> Coolant;
    std::optional<std::string> Feed;
    std::optional<double> RingSize;
    std::optional<double> RingDiameter;
    std::optional<std::string> DwellOn;
    std::optional<std::string> DwellOff;
    std::string OutputPath;                   // -o OUT; empty for standard output
    std::vector<std::string> Files;           // operands ("-" is standard input)
    std::map<std::string, std::string> Extra; // values of a subcommand's own options
};

// An option a subcommand adds to the job options, e.g. {"--port", true}.
struct ExtraOption {
    std::string Name;
    bool TakesValue;
};

// Parses "--name VALUE", "--name=VALUE", "-o OUT" and operands; "--" ends the
// options. False with error set on an unknown option or a bad value.
bool ParseJobOptions(const std::vector<std::string>& args, JobOptions& options, std::string& error,
                     const std::vector<ExtraOption>& extra = {});

// The settings BuildJob gets: the options given, the rest as the main window
// sets them for the file's job fields. A rotary job (fourth field not "0")
// gets vise 2 "Rotary", ring size from field 3, ring diameter from field 5 and
// measurement 0 "N/A"; any other job vise -1, measurement -1, ring values 0.
// Method -1 and coolant 0 unless given, feed "2mm/s", dwell times "0". No
// machine-model rules are applied. Fields that are not complete decide
// nothing: the job then defaults as one without fields, and warning says why.
job::JobSettings ResolveJobSettings(const JobOptions& options, const NcDataFile& file,
                                    std::string* warning = nullptr);

// The option lines of the usage texts.
extern const char* const kJobOptionsUsage;

} // namespace velmora_job
