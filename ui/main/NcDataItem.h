#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ui {

// What one item of the NC data list holds: the job as it was handed over.
// The list item keeps it (as NcDataItemValue) and lets it go with the item;
// a job sent from the list keeps its own handle until the job has ended, so
// that a job that did not run to its end can come back to the list.
struct NcDataItem {
    std::string JobParams;      // the job fields as they were when the item was added
    std::string NcText;         // the file's NC text without its header line
    std::int32_t FirstLine = 1; // the file line NcText begins on (2 after a header line)
    std::string Source;         // the file's path, or "spool"; the job log names it
};

// The value an NC data list item holds: shared and never changed, so the
// list and a running job's record hold the same NC text without a copy.
using NcDataItemValue = std::shared_ptr<const NcDataItem>;

} // namespace ui
