/*
 * Splits the bytes of an NC data file into header fields and NC text, builds the header line
 * again, and words the fields, size, date and name for display. SplitNcDataFile takes off the
 * header line first, checks it with SplitJobParams, then skips to the NC text while counting
 * lines. JoinJobParams and NcDataHeaderLine go the other way. The functions keep no state between
 * calls; the array of five fields is what passes between them.
 */
#include "job/NcDataFile.h"

#include <charconv>
#include <cstdio>

namespace job {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where the NC text after a header begins.
bool StartsNcText(char c) {
    switch (c) {
    case '!':
    case '"':
    case '(':
    case '/':
    case '#':
    case '[':
        return true;
    default:
        return IsAsciiLetter(c);
    }
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// value with one decimal, rounded as printf's "%.1f" rounds, and the unit.
std::string OneDecimal(double value, const char* unit) {
    char text[64];
    // std::to_chars ignores the locale, so the point stays a point; on an error the unit stands
    // alone.
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    if (error != std::errc())
        return unit;
    return std::string(text, end) + unit;
}

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

NcDataFile SplitNcDataFile(std::string bytes) {
    NcDataFile file;
    // The mark goes only when "^" follows it; without a header it stays in NcText.
    if (bytes.size() >= 4 && bytes.compare(0, 4, "\xEF\xBB\xBF^") == 0)
        bytes.erase(0, 3);
    if (bytes.empty() || bytes[0] != '^') {
        file.NcText = std::move(bytes);
        return file;
    }
    file.HasHeader = true;
    // The search starts after "^", so "^" with a line break straight after it gives an empty
    // header and incomplete fields.
    std::size_t end = bytes.find_first_of("\r\n", 1);
    file.Header = bytes.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    file.Fields = SplitJobFields(file.Header);
    // Only the verdict is kept: a failed split leaves this array partly filled, while Fields comes
    // from SplitJobFields.
    JobFieldArray split;
    file.FieldsComplete = SplitJobParams(file.Header, split);
    if (end == std::string::npos)
        return file; // a header without a line break: no NC text
    std::size_t i = end + 1;
    if (bytes[end] == '\r' && i < bytes.size() && bytes[i] == '\n')
        ++i; // the header's CR LF is one line break
    std::int32_t line = 2;
    // Digits, blanks and "%" are among what is skipped. For "^a", an empty line, "%" and "G0", the
    // count goes from 2 to 3 to 4, so NcTextLine is 4. If no character qualifies, NcText is empty.
    for (; i < bytes.size() && !StartsNcText(bytes[i]); ++i) {
        // LF, CR LF or a lone CR ends a line (the header's own break too).
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    }
    file.NcText = bytes.substr(i);
    file.NcTextLine = line;
    return file;
}

std::string NcDataHeaderLine(std::string_view jobParams) {
    std::string line = "^";
    line.append(jobParams);
    line += "\r\n";
    return line;
}

std::string JoinJobParams(const JobFieldArray& fields) {
    std::string params = fields[0];
    // An empty field still gets its space, so the later fields keep their positions.
    for (int i = 1; i < kJobFieldCount; ++i) {
        params += ' ';
        params += fields[i];
    }
    return params;
}

bool SplitJobParams(std::string_view left, JobFieldArray& fields) {
    for (int i = 0; i < kJobFieldCount; ++i) {
        // "a b c 0 " fails here at the fifth field, since nothing is left after the last space,
        // while "a  c 0 e" passes with an empty second field.
        if (left.empty())
            return false;
        std::size_t space = left.find(' ');
        fields[i] = std::string(left.substr(0, space));
        left = space == std::string_view::npos ? std::string_view() : left.substr(space + 1);
    }
    // Spaces already separate the fields, so this removes other white space, such as tabs around
    // the "0".
    fields[3] = std::string(Trimmed(fields[3]));
    return true;
}

// The comparison is of text, so an empty field or "00" also means rotary.
bool IsRotaryJob(const JobFieldArray& fields) { return Trimmed(fields[3]) != "0"; }

std::string NcInfoText(const JobFieldArray& fields) {
    const bool rotary = IsRotaryJob(fields);
    std::string text;
    text += "Size: " + fields[0] + "\r\n\r\n";
    text += "Driver: " + fields[1] + "\r\n\r\n";
    text += "Plate Size: " + fields[2] + "\r\n\r\n";
    text += std::string("Vise: ") + (rotary ? "Rotary" : "Flat") + "\r\n\r\n";
    text += "Diameter: " + fields[4] + "\r\n\r\n";
    return text;
}

std::string NcSizeLine(std::uint64_t length) {
    // The limits are decimal: 999 stays in bytes and 1000 becomes "1.0KB".
    if (length < 1000)
        return "\r\n" + std::to_string(length) + "B";
    if (length < 1000000)
        return "\r\n" + OneDecimal(static_cast<double>(length) * 0.001, "KB");
    return "\r\n" + OneDecimal(static_cast<double>(length) * 0.000001, "MB");
}

std::string NcDateLine(std::time_t lastWrite) {
    std::tm local{};
    // localtime_r fills the caller's own structure and returns null when the time cannot be
    // converted; the line then ends without a date.
    if (!localtime_r(&lastWrite, &local))
        return "\r\nCreated on ";
    // The 24-hour clock: a 12-hour time without a mark would be ambiguous.
    char text[64];
    std::snprintf(text, sizeof text, "\r\nCreated on %s %02d, %02d:%02d",
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

std::string NcFileDisplayName(std::string_view path) {
    // Both separators count, whichever comes last; a path that ends in one gives an empty name.
    std::size_t separator = path.find_last_of("/\\");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

} // namespace job
