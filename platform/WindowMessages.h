#pragma once

#include <cstdint>

namespace platform {

// Message numbers that cross a window boundary. Their values are part of
// Velmora's conversation with CAM programs and between its own threads, so
// they keep the numbers that those programs already use (do not alter).
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned WM_USER = 0x0400;
// From another program to the main window: the spool file has new NC data.
// wParam says what comes with it (below); the plain notice carries nothing.
inline constexpr unsigned WM_NCDATA_ARRIVED = WM_USER + 1;
// wParam of WM_NCDATA_ARRIVED.
inline constexpr std::uintptr_t kNcDataOnly = 0; // read the spool file with the current job fields
// lParam points to the five job fields as one text (as on the command line):
// they replace the window's job fields, then the spool file is read.
inline constexpr std::uintptr_t kNcDataWithJobFields = 1;
// The same, but only while the window is sending a whole job (its main
// window hidden); any other time nothing changes and the result is
// kNotSendingAJob. A second Velmora hands its job over this way.
inline constexpr std::uintptr_t kNcDataWhileSending = 2;
// From another program to the main window: lParam points to the absolute
// path of an NC data file, which is opened as "Open..." opens it.
inline constexpr unsigned WM_OPEN_NC_FILE = WM_USER + 2;
// Results of the requests above that carry a text: the number of NC data
// items added (0 or 1), or this when the window is not sending a job.
inline constexpr std::intptr_t kNotSendingAJob = -1;
// From a transmit worker to its notify window: wParam row index; lParam
// percent in the low word and 100 in the high word, or 0 at the end of a job.
inline constexpr unsigned WM_TX_PROGRESS = WM_USER + 100;
// From a transmit worker to its notify window: wParam 1 while the machine
// must be stopped, 0 when it has stopped; lParam points to the status text.
inline constexpr unsigned WM_TX_STATUS = WM_USER + 101;

// From a transmit worker to its notify window, just before its final
// WM_TX_PROGRESS: wParam row index; lParam points to the job's
// serial::TransmitResult, valid during the call. A window that does not
// handle it loses nothing.
inline constexpr unsigned WM_TX_RESULT = WM_USER + 103;

// Within the program, from the last progress window to the main window: every
// job has ended while the application's ExitAfterTransmit was set. A main
// window that handles it answers 1 (it ends the application itself or
// carries on with the NC data still waiting); 0 leaves the end of the
// application to the progress window.
inline constexpr unsigned WM_JOBS_ENDED = WM_USER + 102;

// Command ids carried by WM_COMMAND.
inline constexpr std::uintptr_t IDOK = 1;
inline constexpr std::uintptr_t IDCANCEL = 2;

// lParam of WM_TX_PROGRESS for a running job: percent in the low word, the
// divisor 100 in the high word.
constexpr std::intptr_t MakeProgressParam(unsigned percent) {
    return static_cast<std::intptr_t>((100u << 16) | (percent & 0xFFFFu));
}

} // namespace platform
