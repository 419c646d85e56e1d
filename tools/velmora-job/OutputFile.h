#pragma once

#include <string>

namespace velmora_job {

// Writes bytes to path, or to standard output when path is empty or "-", by
// the rules of platform::WriteWholeFile: a regular file (or a new one) is
// written under a temporary name beside it and renamed into place, so a
// failed write never leaves a cut job behind; a device or FIFO is written in
// place; a link of the user or root is followed, another user's refused.
// False with error set on failure.
bool WriteOutput(const std::string& path, const std::string& bytes, std::string& error);

} // namespace velmora_job
