#pragma once

#include <any>
#include <cstdint>

namespace ui {

// The record of one IconListBox item, owned by the list box with its Value:
// both go when the item is removed or the list's window ends.
struct IconListBoxItem {
    std::intptr_t UserData = 0;   // the owner's integer (the port row)
    std::any Value;               // the owner's value (the NC data item), empty for none
    std::int32_t Image = -1;      // picture index in the image list, -1 for none
    std::uint32_t TextFormat = 0; // extra text drawing flags (always 0)
    std::uint32_t State = 0;      // bit 0: the item is disabled
};

inline constexpr std::uint32_t kItemDisabled = 1u;

// Masks of IconListBox::SetItemFields.
inline constexpr std::uint32_t kFieldUserData = 1u;
inline constexpr std::uint32_t kFieldImage = 4u;
inline constexpr std::uint32_t kFieldState = 8u;

} // namespace ui
