/*
 * Hands finished output either to standard output through stdio or to WriteWholeFile, with an
 * empty error text meaning success.
 */
#include "tools/velmora-job/OutputFile.h"

#include "platform/WholeFileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora_job {

bool WriteOutput(const std::string& path, const std::string& bytes, std::string& error) {
    if (path.empty()) {
        // The flush counts too: fwrite may only fill the buffer, so a full disk can show up there
        // first.
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            error = std::string("standard output: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    std::fflush(stdout); // "-" writes to the descriptor: nothing buffered may follow it
    error = platform::WriteWholeFile(path, bytes);
    return error.empty();
}

} // namespace velmora_job
