#pragma once

#include <cstdint>

namespace serial {

struct TransmitJob;

// Bytes asked for in one write.
inline constexpr unsigned kChunkSize = 14400;
// While bytes go out, progress is reported at least this often (in
// milliseconds) when anything moved, not only at the end of each chunk: a
// slow machine takes a chunk in tens of seconds.
inline constexpr unsigned kProgressPeriodMs = 250;
// While a cancel waits for the machine to lift its hold: poll period, and
// the pause after the hold has ended, in milliseconds.
inline constexpr unsigned kHoldPollMs = 50;
inline constexpr unsigned kStoppedPauseMs = 1000;
// A machine that works slower than the line holds it with XOFF much of the
// time, only to send XON a moment later: a cancel that finds the line held
// takes the hold for the operator's (and asks to stop the machine) only once
// it has lasted longer than twice the longest pause the machine ended by
// itself during this job, but at least kMinHoldMs and at most kMaxHoldMs;
// kMaxHoldMs while no pause of the job has ended yet. A further cancel
// while it waits takes the hold for the operator's at once.
inline constexpr unsigned kMinHoldMs = 1000;
inline constexpr unsigned kMaxHoldMs = 10000;
// Once such a wait has lasted this long (milliseconds), the notify window
// is told what the cancel waits for (WM_TX_STATUS with wParam
// kWaitingForMachineStatus).
inline constexpr unsigned kWaitNoticeMs = 250;
inline constexpr std::uintptr_t kWaitingForMachineStatus = 2;
// The status (WM_TX_STATUS wParam) that asks the operator to stop the
// machine, which still holds the line after a cancel.
inline constexpr std::uintptr_t kStopMachineStatus = 1;
inline constexpr const char* kWaitingForMachineText =
    "Waiting for the engraver...\nThe job ends at the end of the line.";
// The copy of the last job handed to a worker, in the private temporary folder.
inline constexpr const char* kTemporaryCopyName = "tx.txt";
// Status of a job aborted by a wait that ended neither by cancel nor by write.
inline constexpr const char* kUnknownErrorText = "Transmission canceled due to unknown error.";
// Said when a second cancel ends the wait for a machine that still holds the
// line (%s: the bytes of the job that were not sent).
inline constexpr const char* kAbandonedWhileHeldText =
    "The machine still held the line when the wait for it was ended.\r\n\r\n"
    "%s bytes of the job were not sent.";

// The thread routine that sends one job to one port: opens and configures the
// port, writes the job in chunks, reports progress to the job's notify window
// with send semantics, honours a cancel, and at the end records the job's
// TransmitResult in its row, releases the port and the row, frees the job and
// sends the final WM_TX_PROGRESS. Owns job.
//
// A cancel while the line flows ends the job at the end of the block being
// sent: the rest of its line up to and with its LF (a "!...;" command ends
// with the line end after its ";"), so the machine never keeps half a line
// that the next job would be glued onto. A cancel while the machine holds
// the line waits for it to go on by itself (the block is then finished as
// above) for as long as its own pauses make likely (kMinHoldMs..kMaxHoldMs);
// a hold that lasts longer, or a further cancel meanwhile, asks the
// operator to stop the machine, which is then handed nothing more after the
// release; a cancel after that question ends the wait.
void TransmitWorker(TransmitJob* job);

} // namespace serial
