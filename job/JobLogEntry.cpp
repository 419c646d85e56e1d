// One line of the job log: what it holds and how it is written and read.
#include "job/JobLogEntry.h"

#include "platform/FormatG.h"
#include "platform/Sha256.h"

#include <charconv>
#include <ctime>
#include <utility>
#include <vector>

namespace job {

namespace {

// Indexed by the JobEnd value, both for writing and for reading back, so the order must follow the
// enumerators. A new enumerator needs its name at the same place here, or JobEndName reads past
// the end.
constexpr const char* kEndNames[] = {"done",       "cancelled", "port-gone",
                                     "not-opened", "failed",    "refused"};

// The name of index in names (count of them), or "none".
const char* NameOf(const char* const* names, std::int32_t count, std::int32_t index) {
    return index >= 0 && index < count ? names[index] : "none";
}

// A raw tab would end the field early and a raw newline the line, so neither may reach the log
// inside a value. "=" stays as it is because the reader splits a field at its first one. A byte
// 0x1b becomes the four characters "\x1b".
std::string Escape(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : value) {
        // Where char is signed, the bytes of a UTF-8 name are negative and would pass for control
        // characters; unsigned, they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (byte < 0x20 || byte == 0x7f)
            out += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
        else
            out += c;
    }
    return out;
}

// Reverses Escape. An escape that Escape does not write gives nothing, which makes ParseJobLogLine
// refuse the whole line.
std::optional<std::string> Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // A backslash at the very end has nothing to escape.
        if (++i >= value.size())
            return std::nullopt;
        if (value[i] == '\\' || value[i] == 't' || value[i] == 'n') {
            out += value[i] == '\\' ? '\\' : value[i] == 't' ? '\t' : '\n';
            continue;
        }
        // The length is checked before the pointers are formed, and the parse must stop exactly
        // after two hex digits. "\x1b" gives 27, while "\x1g" stops after one digit and is
        // refused.
        unsigned byte = 0;
        if (value[i] != 'x' || i + 2 >= value.size() ||
            std::from_chars(value.data() + i + 1, value.data() + i + 3, byte, 16).ptr !=
                value.data() + i + 3)
            return std::nullopt;
        out += static_cast<char>(byte);
        i += 2;
    }
    return out;
}

// The whole text must be a decimal number that fits 64 bits: "12" passes; "", "-1" and "12x" do
// not.
std::optional<std::uint64_t> Number(const std::string& text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

const char* JobEndName(JobEnd end) { return kEndNames[static_cast<int>(end)]; }

std::optional<JobEnd> JobEndNamed(std::string_view name) {
    for (int i = 0; i < static_cast<int>(std::size(kEndNames)); ++i)
        if (name == kEndNames[i])
            return static_cast<JobEnd>(i);
    return std::nullopt;
}

void JobLogEntry::SetSettings(const JobSettings& s) {
    Model = NameOf(kModelNames, kModelCount, s.ModelIndex);
    Vise = NameOf(kViseNames, kViseCount, s.ViseIndex);
    // Any value other than 1 is logged as "off".
    Coolant = s.CoolantOn == 1 ? "on" : "off";
    // An index that is neither engraving nor kNone counts as cutting.
    Method = s.MethodIndex == kMethodEngraving ? "engraving"
             : s.MethodIndex == kNone          ? "none"
                                               : "cutting";
    Measurement = NameOf(kMeasureNames, kMeasureCount, s.MeasureIndex);
    Feed = s.FeedRateText;
    RingSize = platform::FormatG(s.RingSize);
    RingDiameter = platform::FormatG(s.RingDiameter);
}

void JobLogEntry::SetSource(std::string source, std::string_view ncText) {
    Source = std::move(source);
    SourceBytes = ncText.size();
    SourceSha256 = platform::Sha256Hex(ncText);
}

std::string JobLogEntry::EndText() const {
    switch (End) {
    case JobEnd::Done:
        return "done";
    case JobEnd::Cancelled:
        return "cancelled at byte " + std::to_string(Sent);
    case JobEnd::PortGone:
        return "stopped: the port went away at byte " + std::to_string(Sent);
    case JobEnd::NotOpened:
        return "the port could not be opened";
    case JobEnd::Failed:
        return "stopped by a port error at byte " + std::to_string(Sent);
    case JobEnd::Refused:
        return "refused by the check";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::string JobLogTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The text takes 24 characters with a four-digit year, plus the terminating zero.
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

std::string FormatJobLogLine(const JobLogEntry& entry) {
    const JobLogEntry& e = entry;
    std::string line;
    // Only the first field goes without a leading tab, as the line is empty just then. The number
    // fields and the result always follow text fields, so theirs is unconditional.
    for (auto [key, value] : JobLogTextFields(e))
        line += std::string(line.empty() ? "" : "\t") + key + "=" + Escape(*value);
    for (auto [key, value] : JobLogNumberFields(e))
        line += std::string("\t") + key + "=" + std::to_string(*value);
    line += std::string("\tresult=") + JobEndName(e.End) + "\n";
    return line;
}

// Fields are matched by key, so their order does not matter. An unknown key is passed over if its
// value unescapes, a missing one leaves the default, and of a repeated key the last value stays.
std::optional<JobLogEntry> ParseJobLogLine(std::string_view line) {
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    JobLogEntry e;
    bool hasResult = false;
    // Both tables hold pointers into e, so storing through them fills the entry that is returned.
    auto texts = JobLogTextFields(e);
    auto numbers = JobLogNumberFields(e);
    while (!line.empty()) {
        const std::size_t tab = line.find('\t');
        const std::string_view field = line.substr(0, tab);
        line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        // A field without "=", such as the empty one between two tabs in a row, refuses the line.
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = field.substr(0, equals);
        std::optional<std::string> value = Unescape(field.substr(equals + 1));
        if (!value)
            return std::nullopt;
        for (auto [name, text] : texts)
            if (key == name)
                *text = *value;
        for (auto [name, number] : numbers)
            if (key == name) {
                std::optional<std::uint64_t> n = Number(*value);
                if (!n)
                    return std::nullopt;
                *number = *n;
            }
        if (key == "result") {
            std::optional<JobEnd> end = JobEndNamed(*value);
            if (!end)
                return std::nullopt;
            e.End = *end;
            hasResult = true;
        }
    }
    // The result is written last, so a line cut off before it is refused here rather than read as
    // "done", the default of End.
    if (!hasResult || e.Started.empty())
        return std::nullopt;
    return e;
}

} // namespace job
