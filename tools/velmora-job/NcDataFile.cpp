#include "tools/velmora-job/NcDataFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora_job {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Each of the five fields must find text left: after the fourth space there
// must be something.
bool FieldsComplete(const std::string& header) {
    std::size_t at = 0;
    for (int space = 0; space < app::kJobFieldCount - 1; ++space) {
        if (at >= header.size())
            return false;
        at = header.find(' ', at);
        if (at == std::string::npos)
            return false;
        ++at;
    }
    return at < header.size();
}

} // namespace

NcDataFile SplitNcDataFile(std::string bytes) {
    NcDataFile file;
    if (bytes.empty() || bytes[0] != '^') {
        file.NcText = std::move(bytes);
        return file;
    }
    file.HasHeader = true;
    std::size_t end = bytes.find_first_of("\r\n", 1);
    file.Header = bytes.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    file.Fields = app::SplitJobFields(file.Header);
    file.FieldsComplete = FieldsComplete(file.Header);
    if (end == std::string::npos)
        return file; // a header without a line break: no NC text
    std::size_t i = end + 1;
    while (i < bytes.size() && !IsAsciiLetter(bytes[i]))
        ++i;
    file.NcText = bytes.substr(i);
    return file;
}

bool LoadNcDataFile(const std::string& path, NcDataFile& file, std::string& error) {
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string bytes;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes.append(chunk, got);
    bool failed = std::ferror(in) != 0;
    int readErrno = errno;
    if (in != stdin)
        std::fclose(in);
    if (failed) {
        error = path + ": " + std::strerror(readErrno);
        return false;
    }
    file = SplitNcDataFile(std::move(bytes));
    return true;
}

bool IsRotaryJob(const app::JobFieldArray& fields) {
    const std::string& vise = fields[3];
    std::size_t begin = 0;
    std::size_t end = vise.size();
    while (begin < end && IsWhiteSpace(vise[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(vise[end - 1]))
        --end;
    return vise.compare(begin, end - begin, "0") != 0;
}

} // namespace velmora_job
