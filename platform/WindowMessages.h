#pragma once

#include <cstdint>

namespace platform {

// Message numbers that cross a window boundary. Their values are part of
// Velmora's conversation with CAM programs and between its own threads, so
// they keep the numbers that those programs already use (do not alter).
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned WM_USER = 0x0400;
// From another program to the main window: the spool file has new NC data.
inline constexpr unsigned WM_NCDATA_ARRIVED = WM_USER + 1;
// From a transmit worker to its notify window: wParam row index; lParam
// percent in the low word and 100 in the high word, or 0 at the end of a job.
inline constexpr unsigned WM_TX_PROGRESS = WM_USER + 100;
// From a transmit worker to its notify window: wParam 1 while the machine
// must be stopped, 0 when it has stopped; lParam points to the status text.
inline constexpr unsigned WM_TX_STATUS = WM_USER + 101;

// Command ids carried by WM_COMMAND.
inline constexpr std::uintptr_t IDOK = 1;
inline constexpr std::uintptr_t IDCANCEL = 2;

// lParam of WM_TX_PROGRESS for a running job: percent in the low word, the
// divisor 100 in the high word.
constexpr std::intptr_t MakeProgressParam(unsigned percent) {
    return static_cast<std::intptr_t>((100u << 16) | (percent & 0xFFFFu));
}

} // namespace platform
