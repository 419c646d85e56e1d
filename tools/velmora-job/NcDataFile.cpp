#include "tools/velmora-job/NcDataFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora_job {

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

} // namespace velmora_job
