#pragma once

#include "job/NcDataFile.h"

#include <string>
#include <string_view>

namespace velmora_job {

// The file format (header line of job fields, then the NC text) is the job
// library's, shared with the main window's NC data list.
using job::IsRotaryJob;
using job::NcDataFile;
using job::SplitNcDataFile;

// Reads path ("-" for standard input); false with error set when it cannot.
bool LoadNcDataFile(const std::string& path, NcDataFile& file, std::string& error);

// The job's first field, which names its plate (WxH) or ring, as the check
// and the picture take it: empty when the job fields are not complete. Valid
// while file is.
inline std::string_view SizeField(const NcDataFile& file) {
    return file.FieldsComplete ? std::string_view(file.Fields[0]) : std::string_view();
}

} // namespace velmora_job
