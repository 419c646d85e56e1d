#pragma once

#include "app/JobFields.h"

#include <string>

namespace velmora_job {

// An NC data file as Velmora reads and writes it: an optional header line of
// job fields, present when the first byte is "^" and ended by the first CR
// or LF, then the NC text, which starts at the first ASCII letter after that
// line break. Without a header the whole file is the NC text.
struct NcDataFile {
    bool HasHeader = false;
    std::string Header;         // the header line without "^" and its line break
    app::JobFieldArray Fields;  // the header split into the five job fields
    // The job fields are complete when none runs out: the main window refuses
    // fewer ("Wrong command parameter was given").
    bool FieldsComplete = false;
    std::string NcText;
};

NcDataFile SplitNcDataFile(std::string bytes);

// Reads path ("-" for standard input); false with error set when it cannot.
bool LoadNcDataFile(const std::string& path, NcDataFile& file, std::string& error);

// The job kind decided from the fields as the main window decides it: the
// fourth field, trimmed of white space, is "0" for a flat job; any other
// text marks a rotary job.
bool IsRotaryJob(const app::JobFieldArray& fields);

} // namespace velmora_job
