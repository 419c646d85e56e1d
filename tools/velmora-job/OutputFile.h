#pragma once

#include <string>

namespace velmora_job {

// Writes bytes to path, or to standard output when path is empty. A file is
// written under a temporary name beside it and renamed into place, so a
// failed write never leaves a cut job behind. False with error set on failure.
bool WriteOutput(const std::string& path, const std::string& bytes, std::string& error);

} // namespace velmora_job
