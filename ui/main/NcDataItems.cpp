#include "ui/main/NcDataItems.h"

#include <algorithm>

namespace ui {

namespace {

template <typename T> void Erase(std::vector<std::unique_ptr<T>>& owned, const void* pointer) {
    if (!pointer)
        return;
    auto found = std::find_if(owned.begin(), owned.end(), [pointer](const std::unique_ptr<T>& p) {
        return p.get() == pointer;
    });
    if (found != owned.end())
        owned.erase(found);
}

} // namespace

std::string* NcDataItems::NewJobParams(std::string params) {
    params_.push_back(std::make_unique<std::string>(std::move(params)));
    return params_.back().get();
}

platform::GlobalBlock* NcDataItems::NewNcText(std::size_t size, std::int32_t firstLine) {
    texts_.push_back(std::make_unique<platform::GlobalBlock>(size));
    firstLines_[texts_.back().get()] = firstLine;
    return texts_.back().get();
}

std::int32_t NcDataItems::FirstLineOf(const void* ncText) const {
    auto found = firstLines_.find(ncText);
    return found == firstLines_.end() ? 1 : found->second;
}

void NcDataItems::Release(const void* jobParams, const void* ncText) {
    Erase(params_, jobParams);
    Erase(texts_, ncText);
    firstLines_.erase(ncText);
}

} // namespace ui
