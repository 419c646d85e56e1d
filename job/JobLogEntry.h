#pragma once

#include "job/JobSettings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace job {

// How a sent job ended, as the job log records it (the names in the log's
// "result" field are part of its format: do not alter).
enum class JobEnd {
    Done,      // "done": every byte went out
    Cancelled, // "cancelled": the operator cancelled it; Sent says at which byte
    PortGone,  // "port-gone": the port went away while the job ran
    NotOpened, // "not-opened": the port could not be opened, nothing went out
    Failed,    // "failed": the port reported another error
    Refused,   // "refused": the check before sending refused it, nothing went out
};

const char* JobEndName(JobEnd end);
std::optional<JobEnd> JobEndNamed(std::string_view name);

// One job of the job log. Never the NC text itself: its source, size and
// digest say which text it was.
struct JobLogEntry {
    std::string Started; // local time, "2026-12-25T14:31:55+0100"
    std::string Ended;
    std::string Program; // "velmora" or "velmora-job"
    std::string Port;    // "COM5"
    std::string Device;  // "/dev/ttyUSB0"
    // The settings as the window names them: model "ZK-9", vise "Flat",
    // coolant "on"/"off", method "engraving"/"cutting", measurement
    // "N/A"/"Height"/"Slope", feed "10mm/s", ring size and diameter in mm.
    std::string Model, Vise, Coolant, Method, Measurement, Feed, RingSize, RingDiameter;
    std::string Source; // the NC data file's path, or "spool"
    std::uint64_t SourceBytes = 0;
    std::string SourceSha256; // of the NC text (after a header line of job fields)
    std::uint64_t Sent = 0;   // bytes of the job sent
    std::uint64_t Total = 0;  // bytes of the job
    JobEnd End = JobEnd::Done;

    // Fills the settings fields and the source's size and digest.
    void SetSettings(const JobSettings& settings);
    void SetSource(std::string source, std::string_view ncText);
    // "done", "cancelled at byte 1234", "stopped: the port went away", ...
    std::string EndText() const;
};

// The fields of an entry with their keys ("ring-size"), in line order: the
// one table of the line's and the JSON's keys. Entry is JobLogEntry or const
// JobLogEntry.
template <class Entry> auto JobLogTextFields(Entry& e) {
    return std::to_array<std::pair<const char*, decltype(&e.Started)>>(
        {{"started", &e.Started},
         {"ended", &e.Ended},
         {"program", &e.Program},
         {"port", &e.Port},
         {"device", &e.Device},
         {"model", &e.Model},
         {"vise", &e.Vise},
         {"coolant", &e.Coolant},
         {"method", &e.Method},
         {"measurement", &e.Measurement},
         {"feed", &e.Feed},
         {"ring-size", &e.RingSize},
         {"ring-diameter", &e.RingDiameter},
         {"source", &e.Source},
         {"source-sha256", &e.SourceSha256}});
}
template <class Entry> auto JobLogNumberFields(Entry& e) {
    return std::to_array<std::pair<const char*, decltype(&e.SourceBytes)>>(
        {{"source-bytes", &e.SourceBytes}, {"sent", &e.Sent}, {"total", &e.Total}});
}

// The local time now in the log's form.
std::string JobLogTimeNow();

// One line of the log: tab-separated key=value fields, values with "\\",
// tab and control bytes escaped, ended by "\n".
std::string FormatJobLogLine(const JobLogEntry& entry);
// Nothing for a line that is not one of FormatJobLogLine's.
std::optional<JobLogEntry> ParseJobLogLine(std::string_view line);

} // namespace job
