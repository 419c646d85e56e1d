#pragma once

#include <cstdint>

namespace platform::ui {

// The one 32-bit value that a top-level window carries for other programs to
// recognise it by (the main window's spool tag). The instance registry that
// lets another process find such a window builds on this interface.
class WindowUserData {
public:
    virtual ~WindowUserData() = default;
    virtual void SetUserData(std::uint32_t value) = 0;
    virtual std::uint32_t UserData() const = 0;
};

} // namespace platform::ui
