#pragma once

#include "platform/GlobalBlock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// The owner of what the NC data list's items point at: each item's record
// holds a pointer to its JobParams string (UserData) and to its NC text block
// (ItemBuffer). They are released when their item is removed, and whatever
// is left goes with the window, whichever of the list and its records ends
// first.
class NcDataItems {
public:
    std::string* NewJobParams(std::string params);
    // A zero-filled block of size bytes, for NC text that begins on line
    // firstLine of its file (2 after a header line) and came from source (the
    // file's path, or "spool"; the job log names it).
    platform::GlobalBlock* NewNcText(std::size_t size, std::int32_t firstLine = 1,
                                     std::string source = {});
    // The file line an NC text block begins on; 1 for an unknown block.
    std::int32_t FirstLineOf(const void* ncText) const;
    // Where an NC text block came from; "" for an unknown block.
    std::string SourceOf(const void* ncText) const;
    // Releases what an item pointed at; null or unknown pointers are ignored.
    void Release(const void* jobParams, const void* ncText);
    std::size_t Count() const { return params_.size() + texts_.size(); }

private:
    std::vector<std::unique_ptr<std::string>> params_;
    struct NcText {
        std::unique_ptr<platform::GlobalBlock> Block;
        std::int32_t FirstLine = 1;
        std::string Source;
    };
    std::vector<NcText> texts_;
};

} // namespace ui
