#include "platform/FileBytes.h"

#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

RegularFileRead ReadRegularFile(const std::string& path, std::string& bytes, std::uint64_t maxBytes,
                                bool trustedOwnerOnly, struct stat& info) {
    bytes.clear();
    // Non-blocking, so a named pipe in place of the file cannot hang the
    // open; a terminal in its place never becomes ours.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return RegularFileRead::Failed;
    RegularFileRead result = RegularFileRead::Read;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        result = RegularFileRead::Failed;
    } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        result = RegularFileRead::TooLarge;
    } else if (trustedOwnerOnly && !IsTrustedOwner(info.st_uid)) {
        result = RegularFileRead::NotTrusted;
    } else {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        char chunk[65536];
        for (;;) {
            ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                result = RegularFileRead::Failed;
            if (got <= 0)
                break;
            bytes.append(chunk, static_cast<std::size_t>(got));
            // A file that grows past the limit while it is read is refused too.
            if (bytes.size() > maxBytes) {
                result = RegularFileRead::TooLarge;
                break;
            }
        }
        if (result != RegularFileRead::Read)
            bytes.clear();
    }
    int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

} // namespace platform
