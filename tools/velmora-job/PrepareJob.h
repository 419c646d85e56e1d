#pragma once

#include "job/JobSettings.h"
#include "tools/velmora-job/JobOptions.h"

#include <string>

namespace velmora_job {

// Everything between parsed options and the job text, for every subcommand
// that builds a job: loads the one FILE operand, defaults the settings from
// its job fields and runs BuildJob. Messages (a missing file, a refused job,
// a warning about the header) go to standard error prefixed with command.
// Returns kExitOk with jobText set (and *settings, when given, to the
// settings the job was built with), or the exit status to end with.
int PrepareJob(const char* command, const JobOptions& options, std::string& jobText,
               job::JobSettings* settings = nullptr);

} // namespace velmora_job
