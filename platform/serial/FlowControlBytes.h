#pragma once

namespace platform {

// The bytes of software flow control: the machine sends XOFF to hold the
// line and XON to release it. Neither may stand in a job's text.
inline constexpr char kXon = 0x11;  // DC1
inline constexpr char kXoff = 0x13; // DC3

} // namespace platform
