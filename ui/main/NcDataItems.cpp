/*
 * Keeps job strings and NC text blocks in two vectors of owning pointers and hands out the raw
 * pointers, which later serve as the keys for looking up or releasing a record.
 */
#include "ui/main/NcDataItems.h"

#include <algorithm>

namespace ui {

namespace {

// The record in owned whose pointer is pointer, or owned.end().
template <typename Owned, typename Pointer>
auto Find(Owned& owned, const void* pointer, Pointer pointerOf) {
    return std::find_if(owned.begin(), owned.end(), [&](const auto& record) {
        // A null pointer matches no record, so callers get owned.end() for it.
        return pointer && pointerOf(record) == pointer;
    });
}

} // namespace

std::string* NcDataItems::NewJobParams(std::string params) {
    // When the vector grows, only the unique_ptr moves; the string stays put, so pointers returned
    // earlier remain valid.
    params_.push_back(std::make_unique<std::string>(std::move(params)));
    return params_.back().get();
}

platform::GlobalBlock* NcDataItems::NewNcText(std::size_t size, std::int32_t firstLine,
                                              std::string source) {
    texts_.push_back({std::make_unique<platform::GlobalBlock>(size), firstLine, std::move(source)});
    return texts_.back().Block.get();
}

std::int32_t NcDataItems::FirstLineOf(const void* ncText) const {
    auto found = Find(texts_, ncText, [](const NcText& text) { return text.Block.get(); });
    return found == texts_.end() ? 1 : found->FirstLine;
}

std::string NcDataItems::SourceOf(const void* ncText) const {
    auto found = Find(texts_, ncText, [](const NcText& text) { return text.Block.get(); });
    // Returned as a copy, so the text outlives a later Release of its block.
    return found == texts_.end() ? std::string() : found->Source;
}

void NcDataItems::Release(const void* jobParams, const void* ncText) {
    // Each pointer is looked up on its own: if one is null or unknown, the other is still
    // released.
    auto params = Find(params_, jobParams, [](const auto& p) { return p.get(); });
    if (params != params_.end())
        params_.erase(params);
    auto text = Find(texts_, ncText, [](const NcText& t) { return t.Block.get(); });
    if (text != texts_.end())
        texts_.erase(text);
}

} // namespace ui
