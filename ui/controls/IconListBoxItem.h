#pragma once

#include <cstdint>

namespace ui {

// The record of one IconListBox item, owned by the list box. The list box
// does not own what UserData and ItemBuffer point to.
struct IconListBoxItem {
    std::intptr_t UserData = 0;   // the owner's integer (port row, JobParams pointer)
    void* ItemBuffer = nullptr;   // the owner's pointer (NC text block)
    std::int32_t Image = -1;      // picture index in the image list, -1 for none
    std::uint32_t TextFormat = 0; // extra text drawing flags (always 0)
    std::uint32_t State = 0;      // bit 0: the item is disabled
};

inline constexpr std::uint32_t kItemDisabled = 1u;

// Masks of IconListBox::SetItemFields.
inline constexpr std::uint32_t kFieldUserData = 1u;
inline constexpr std::uint32_t kFieldBuffer = 2u;
inline constexpr std::uint32_t kFieldImage = 4u;
inline constexpr std::uint32_t kFieldState = 8u;

} // namespace ui
