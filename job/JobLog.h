#pragma once

#include "job/JobLogEntry.h"
#include "serial/TransmitResult.h"

#include <cstddef>
#include <string>
#include <vector>

namespace job {

// The job log: one line for every job Velmora or velmora-job sends (or
// refuses at the check), "jobs.log" in platform::StateDirectory().
//
// Private to the user: the folder is 0700 and ours, the file 0600, ours and
// never opened through a link. Each job is appended with one write under
// an exclusive lock, so two programs that end a job at the same time each
// leave a whole line; when the log holds more than kJobLogKept lines the
// oldest go, by writing the rest to a new file that replaces the log.

// Lines kept: the last this many jobs.
inline constexpr std::size_t kJobLogKept = 1000;
inline constexpr const char* kJobLogName = "jobs.log";

// The log's path ("" when there is no home folder).
std::string JobLogPath();

// Appends entry. False, with problem in words naming the file, when it
// cannot be written; the job itself is not affected.
bool AppendJobLog(const JobLogEntry& entry, std::string& problem);

// Completes entry (taken when the job started) with the worker's result and
// the time now, and appends it.
bool AppendJobEnd(JobLogEntry entry, const serial::TransmitResult& result, std::string& problem);

// Appends the entry as a job refused before it was sent: ended now, total
// bytes of it, none sent. False with problem set as AppendJobLog gives it.
bool AppendJobRefusal(JobLogEntry entry, std::size_t total, std::string& problem);

// The entries of the log, oldest first; a missing log has none. Lines that
// are not the log's own are passed over. False with problem set when the
// log exists but cannot be read or is not a private file of ours.
bool ReadJobLog(std::vector<JobLogEntry>& entries, std::string& problem);

} // namespace job
