#pragma once

#include <cstdint>

namespace serial {

// How one run of the transmit worker ended.
enum class TransmitEnd {
    Done,      // every byte was written
    Cancelled, // the row's cancel event stopped it
    PortGone,  // the port went away (unplugged) while the job ran
    NotOpened, // the port could not be opened: nothing was written
    Failed,    // the port reported another error
};

// The worker's account of a job, told to its notify window with
// WM_TX_RESULT just before the final WM_TX_PROGRESS.
struct TransmitResult {
    TransmitEnd End = TransmitEnd::Done;
    std::uint32_t Sent = 0;  // bytes written to the port
    std::uint32_t Total = 0; // bytes of the job
};

} // namespace serial
