// velmora-job log: the job log as a table, newest job last, or as JSON.
#include "tools/velmora-job/Subcommand.h"

#include "job/JobLog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace velmora_job {

namespace {

// Declared ahead because kRegistration below needs its address, while the body comes after the
// helpers it calls.
int RunLog(const std::vector<std::string>& args);

// Built at run time, since it joins in kJobLogKept. It must stay above kRegistration: objects of
// one source file are initialised in the order they are defined, and kRegistration takes this
// string's c_str().
const std::string kUsage =
    "Usage: velmora-job log [--json]\n"
    "Prints the job log, one line per job sent by Velmora or velmora-job, newest\n"
    "last: when it started, the port, the model and vise, the NC source, the bytes\n"
    "sent of the job's bytes and how it ended. The log keeps the last " +
    std::to_string(job::kJobLogKept) +
    " jobs in\n"
    "$XDG_STATE_HOME/velmora/jobs.log (~/.local/state/velmora/jobs.log by default).\n\n"
    "Options:\n"
    "  --json             every field of every job, as a JSON array of objects\n";

const SubcommandRegistration kRegistration({"log", "print the log of the jobs sent", kUsage.c_str(),
                                            RunLog});

std::string Json(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up, and those would
        // then pass the test for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (byte < 0x20)
            out += std::string("\\u00") + kHex[byte >> 4] + kHex[byte & 0xF];
        else
            out += c;
    }
    return out + "\"";
}

// The log's key as a JSON name: "ring-size" as "ring_size".
std::string JsonKey(std::string key) {
    std::replace(key.begin(), key.end(), '-', '_');
    return key;
}

// One object on one line. Each listed field ends in a comma, which is valid because the two result
// members always follow and close the object.
std::string JsonEntry(const job::JobLogEntry& e) {
    std::string out = "  {";
    for (const auto& [key, value] : job::JobLogTextFields(e))
        out += Json(JsonKey(key)) + ": " + Json(*value) + ", ";
    for (const auto& [key, value] : job::JobLogNumberFields(e))
        out += Json(JsonKey(key)) + ": " + std::to_string(*value) + ", ";
    out += "\"result\": " + Json(job::JobEndName(e.End)) + ", \"ended_as\": " + Json(e.EndText()) +
           "}";
    return out;
}

// Fills up to width, counted in bytes, and never cuts: a longer text pushes the rest of its row to
// the right.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.resize(width, ' ');
    return text;
}

std::string TableRow(const std::vector<std::string>& cells) {
    // One width for each column but the last, which is not padded; a row of more than seven cells
    // would index past the end.
    static constexpr std::size_t kWidths[] = {24, 7, 8, 7, 30, 17};
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i)
        row += i + 1 < cells.size() ? Padded(cells[i], kWidths[i]) + " " : cells[i];
    return row + "\n";
}

std::string Table(const std::vector<job::JobLogEntry>& entries) {
    std::string out = TableRow({"STARTED", "PORT", "MODEL", "VISE", "SOURCE", "SENT", "RESULT"});
    for (const job::JobLogEntry& e : entries)
        out += TableRow({e.Started, e.Port, e.Model, e.Vise, e.Source,
                         std::to_string(e.Sent) + "/" + std::to_string(e.Total), e.EndText()});
    return out;
}

int RunLog(const std::vector<std::string>& args) {
    bool json = false;
    for (const std::string& arg : args) {
        if (arg != "--json") {
            PrintError("log: unknown argument '" + arg + "' (see velmora-job log --help)");
            return kExitUsage;
        }
        json = true;
    }
    std::vector<job::JobLogEntry> entries;
    std::string problem;
    // Read before anything is printed, so a failed read leaves standard output empty.
    if (!job::ReadJobLog(entries, problem)) {
        PrintError(problem);
        return kExitFailed;
    }
    std::string out;
    if (json) {
        out = "[\n";
        // The comma goes between entries only; an empty log gives just the two brackets, still a
        // valid array.
        for (std::size_t i = 0; i < entries.size(); ++i)
            out += JsonEntry(entries[i]) + (i + 1 < entries.size() ? ",\n" : "\n");
        out += "]\n";
    } else {
        out = Table(entries);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

} // namespace

} // namespace velmora_job
