/*
 * Reads a whole NC data file, or standard input for "-", as raw bytes and splits it with
 * SplitNcDataFile; file is assigned only after a complete read.
 */
#include "tools/velmora-job/NcDataFile.h"

#include "platform/FileBytes.h"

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
    bool failed = !platform::ReadStreamBytes(in, bytes);
    // Kept at once, since fclose may change errno before the message is made.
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
