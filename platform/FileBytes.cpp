#include "platform/FileBytes.h"

#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int OpenTrustedFile(const std::string& path, int flags, bool& foreign, int mode) {
    foreign = false;
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW, mode);
    if (fd < 0 && errno == ELOOP) {
        // A link: followed only when we or root made it, and only if it is
        // still that link once its target is open.
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0)
            return -1;
        if (!S_ISLNK(link.st_mode) || !IsTrustedOwner(link.st_uid)) {
            foreign = S_ISLNK(link.st_mode);
            errno = ELOOP;
            return -1;
        }
        fd = ::open(path.c_str(), flags, mode);
        struct stat again {};
        if (fd >= 0 && (lstat(path.c_str(), &again) != 0 || again.st_ino != link.st_ino ||
                        again.st_dev != link.st_dev || !IsTrustedOwner(again.st_uid))) {
            ::close(fd);
            foreign = true;
            errno = EPERM;
            return -1;
        }
    }
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!IsTrustedOwner(info.st_uid)) {
        ::close(fd);
        foreign = true;
        errno = EPERM;
        return -1;
    }
    return fd;
}

RegularFileRead ReadRegularFile(const std::string& path, std::string& bytes, std::uint64_t maxBytes,
                                bool trustedOwnerOnly, struct stat& info) {
    bytes.clear();
    // Non-blocking, so a named pipe in place of the file cannot hang the
    // open; a terminal in its place never becomes ours.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    bool foreign = false;
    int fd = trustedOwnerOnly ? OpenTrustedFile(path, flags, foreign) : ::open(path.c_str(), flags);
    if (fd < 0)
        return foreign ? RegularFileRead::NotTrusted : RegularFileRead::Failed;
    RegularFileRead result = RegularFileRead::Read;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        result = RegularFileRead::Failed;
    } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        result = RegularFileRead::TooLarge;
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
