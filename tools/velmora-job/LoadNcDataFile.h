#pragma once

#include "job/NcDataFile.h"

#include <string>

namespace velmora_job {

// The file format (header line of job fields, then the NC text) is the job
// library's, shared with the main window's NC data list.
using job::IsRotaryJob;
using job::NcDataFile;
using job::SplitNcDataFile;

// Reads path ("-" for standard input); false with error set when it cannot.
bool LoadNcDataFile(const std::string& path, NcDataFile& file, std::string& error);

} // namespace velmora_job
