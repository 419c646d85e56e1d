#pragma once

#include "job/JobSettings.h"
#include "tools/velmora-job/JobOptions.h"

#include <string>

namespace velmora_job {

// What PrepareJob found besides the job text.
struct PreparedJob {
    job::JobSettings Settings; // the settings the job was built with
    std::string Source;        // the FILE operand as given ("-" for standard input)
    std::string NcText;        // the NC text, without the header line
};

// Everything between parsed options and the job text, for every subcommand
// that builds a job: loads the one FILE operand, defaults the settings from
// its job fields, checks the job against its plate or ring and runs
// BuildJob. Messages (a missing file, a refused job, a warning about the
// header, the check's findings) go to standard error prefixed with command.
// The findings are warnings, unless options.Extra holds "--check": then a
// job with findings is refused with kExitCheck (jobText and *prepared are
// set, for the record of the refusal). Returns kExitOk with jobText (and *prepared, when given)
// set, or the exit status to end with.
int PrepareJob(const char* command, const JobOptions& options, std::string& jobText,
               PreparedJob* prepared = nullptr);

// The option line of --check in the usage texts of build and send.
extern const char* const kCheckOptionUsage;

} // namespace velmora_job
