#pragma once

#include "job/JobFields.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace job {

// An NC data file as Velmora reads and writes it: an optional header line of
// job fields, present when the first byte is "^" and ended by the first CR
// or LF, then the NC text, which starts at the first ASCII letter, "!", '"',
// "(", "/", "#" or "[" after that line break (so that a machine command, a
// comment or what is to be refused starts it whole). Without a header the
// whole file is the NC text. A UTF-8 byte order mark before the header is
// skipped. Reading never fails on content.
struct NcDataFile {
    bool HasHeader = false;
    std::string Header;   // the header line without "^" and its line break
    JobFieldArray Fields; // the header split into the five job fields
    // The job fields are complete when none runs out: the main window refuses
    // fewer ("Wrong command parameter was given").
    bool FieldsComplete = false;
    std::string NcText;
    // The file line on which NcText begins (1 without a header).
    std::int32_t NcTextLine = 1;
};

NcDataFile SplitNcDataFile(std::string bytes);

// The first line of a file as "Save as..." writes it: "^" + params + CR LF.
std::string NcDataHeaderLine(std::string_view jobParams);

// JobParams: the five job fields joined by single spaces (four spaces when
// all are empty).
std::string JoinJobParams(const JobFieldArray& fields);

// Splits JobParams as the NC data list reads it: each field is the text up to
// the next space, and every one of the five must find some text left (which
// may be a space, giving an empty field). The fourth field is trimmed of white
// space at both ends; text after the fifth is ignored. False, with fields
// unspecified, when the text runs out first.
bool SplitJobParams(std::string_view jobParams, JobFieldArray& fields);

// The job kind decided from the fields: the fourth field, trimmed of white
// space, is "0" for a flat job; any other text marks a rotary job.
bool IsRotaryJob(const JobFieldArray& fields);

// The NC data information panel's text for complete fields: five labelled
// lines, each followed by an empty line (CR LF line breaks).
std::string NcInfoText(const JobFieldArray& fields);

// The size line of an NC data item, CR LF first: "999B", "1.5KB", "2.5MB" in
// powers of ten with one decimal, independent of the locale.
std::string NcSizeLine(std::uint64_t length);

// The date line of an NC data item, CR LF first: "Created on Mar 07, 14:05"
// (English month, 24-hour clock) in local time.
std::string NcDateLine(std::time_t lastWrite);

// The part of a path after its last separator ("/", or "\" as CAM programs
// on Windows write them); the whole path when it has none.
std::string NcFileDisplayName(std::string_view path);

} // namespace job
