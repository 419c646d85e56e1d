#pragma once

#include <optional>
#include <string_view>

namespace preview {

struct PlateSize {
    double Width = 0.0;  // mm
    double Height = 0.0; // mm
};

// The plate's size from the job's size field when it reads as WxH in
// millimetres ("60x20", "25.5X12"); nothing for any other text ("ring", "",
// "60x", "0x20").
std::optional<PlateSize> ParsePlateSize(std::string_view field);

} // namespace preview
