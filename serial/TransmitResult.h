#pragma once

#include <cstdint>

namespace serial {

// How one job on a port ended.
enum class JobEnd {
    NotStarted,         // the worker has not ended a job on the row yet
    Sent,               // every byte went to the port
    Cancelled,          // cancelled while the line flowed: it ended at a block end
    CancelledWhileHeld, // cancelled while the machine held the line, released later
    AbandonedWhileHeld, // a second cancel ended the wait for a machine that still held
    PortFailed,         // the port went away or failed mid-job
    NotOpened,          // the port could not be opened: nothing was sent
};

// What the worker of one job leaves behind for whoever records the job:
// written once, just before the job's final report.
struct TransmitResult {
    std::uint32_t Length = 0; // bytes of the job
    std::uint32_t Sent = 0;   // bytes handed to the device
    JobEnd How = JobEnd::NotStarted;
};

} // namespace serial
