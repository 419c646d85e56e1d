#include "platform/FileBytes.h"

#include <cerrno>

namespace platform {

bool ReadStreamBytes(std::FILE* in, std::string& bytes) {
    bytes.clear();
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes.append(chunk, got);
    return std::ferror(in) == 0;
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    bool ok = ReadStreamBytes(in, bytes);
    int readErrno = errno;
    std::fclose(in);
    errno = readErrno;
    return ok;
}

} // namespace platform
