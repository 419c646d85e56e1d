#pragma once

namespace serial {

struct TransmitJob;

// Bytes asked for in one write; progress is reported after each.
inline constexpr unsigned kChunkSize = 14400;
// While a cancel waits for the machine to lift its hold: poll period, and
// the pause after the hold has ended, in milliseconds.
inline constexpr unsigned kHoldPollMs = 50;
inline constexpr unsigned kStoppedPauseMs = 1000;
// A machine that works slower than the line holds it with XOFF much of the
// time, only to send XON a moment later: a cancel that finds the line held
// waits this long (polling every kHoldPollMs) for that XON before it takes
// the hold for the operator's and asks to stop the machine.
inline constexpr unsigned kFlowControlGraceMs = 1000;
// The copy of the last job handed to a worker, in the private temporary folder.
inline constexpr const char* kTemporaryCopyName = "tx.txt";
// Status of a job aborted by a wait that ended neither by cancel nor by write.
inline constexpr const char* kUnknownErrorText = "Transmission canceled due to unknown error.";

// The thread routine that sends one job to one port: opens and configures the
// port, writes the job in chunks, reports to the job's notify window with
// send semantics, honours a cancel (asking the operator to stop the machine
// first while it holds the line), and at the end releases the port and the
// row, frees the job and sends the final WM_TX_PROGRESS. Owns job.
void TransmitWorker(TransmitJob* job);

} // namespace serial
