#pragma once

#include "job/BuildResult.h"
#include "job/JobSettings.h"

#include <cstddef>
#include <cstdint>

namespace job {

// Makes the job text from the settings and the NC text: the command prologue
// (vise, method, set-up, coolant on, spindle), the rewritten NC body and the
// epilogue (coolant off). Touches no window, file or setting.
//
// A job is refused (Ok false, Error set, nothing to send) when the NC text
// cannot be carried to the machine unchanged (the analyzer's fault, which
// names the line), when it holds no block with words, when a rotary or
// inside job has no positive ring size or moves in incremental distances or
// in inches (the rotary rewrite needs absolute millimetres),
// when the prologue needs extents that fewer than two points cannot give, or
// when a number of the prologue does not fit its field. A refused job leaves
// the process-wide modal state of the interpreter as it found it.
// firstLine: the file line on which the NC text begins (after a header), so
// that messages name the lines of the file.
BuildResult BuildJob(const JobSettings& settings, const char* ncText, std::size_t ncLength,
                     std::int32_t firstLine = 1);

} // namespace job
