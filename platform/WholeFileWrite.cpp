#include "platform/WholeFileWrite.h"

#include "platform/Paths.h"
#include "platform/StaleTemporaries.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string Problem(const std::string& path, const std::string& reason) {
    return path + ": " + reason;
}

std::string ErrnoProblem(const std::string& path, int error) {
    return Problem(path, std::strerror(error));
}

mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now, so that a failing close (a full disk found late) is seen.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// A new file beside path, renamed over it once it holds every byte.
// earlier: the status of the file it replaces, or null for a new one.
std::string Replace(const std::string& path, std::string_view bytes, const struct stat* earlier) {
    std::string temporary = path + std::string(kTemporaryInfix) + "XXXXXX";
    Descriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        return ErrnoProblem(path, errno);
    mode_t mode = earlier ? (earlier->st_mode & 07777) : NewFileMode();
    bool ok = WriteAll(fd.Get(), bytes) && fchmod(fd.Get(), mode) == 0;
    // Root writing a user's file keeps it the user's; for anyone else the
    // call fails harmlessly and the file is the writer's, as any new file.
    if (ok && earlier && geteuid() == 0)
        ok = fchown(fd.Get(), earlier->st_uid, earlier->st_gid) == 0;
    ok = ok && fsync(fd.Get()) == 0;
    int error = errno;
    if (!fd.Close() && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) {
        int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            ::close(folder);
        }
        return {};
    }
    if (ok)
        error = errno;
    ::unlink(temporary.c_str());
    return ErrnoProblem(path, error);
}

// Writes into the device or FIFO that probe describes, checking that the
// node opened is that one.
std::string WriteInPlace(const std::string& path, std::string_view bytes, const struct stat& probe,
                         bool followLink, int extraFlags = 0) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | extraFlags |
                                           (followLink ? 0 : O_NOFOLLOW)));
    if (fd.Get() < 0)
        return ErrnoProblem(path, errno);
    struct stat opened {};
    if (fstat(fd.Get(), &opened) != 0)
        return ErrnoProblem(path, errno);
    if (opened.st_dev != probe.st_dev || opened.st_ino != probe.st_ino)
        return Problem(path, "it was replaced while it was opened");
    if (!WriteAll(fd.Get(), bytes))
        return ErrnoProblem(path, errno);
    if (!fd.Close())
        return ErrnoProblem(path, errno);
    return {};
}

// path is not a link (or is a trusted one, followed): writes by its kind.
std::string WriteByKind(const std::string& path, std::string_view bytes, const struct stat& info,
                        bool followLink) {
    if (S_ISREG(info.st_mode)) {
        if (!followLink)
            return Replace(path, bytes, &info);
        // A link's target is replaced where it lies, so the link stays.
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved))
            return Replace(resolved, bytes, &info);
        // A file without a name to rename over (an open descriptor's file,
        // deleted since): it can only be written where it is.
        return WriteInPlace(path, bytes, info, true, O_TRUNC);
    }
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))
        return WriteInPlace(path, bytes, info, followLink);
    if (S_ISDIR(info.st_mode))
        return Problem(path, "it is a folder");
    return Problem(path, "it is neither a file nor a character device nor a FIFO");
}

} // namespace

std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
    // Standard output by any of its names: written to the descriptor as it
    // stands (at its offset, in its append mode), whatever it leads to.
    if (path == "-" || path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1") {
        if (!WriteAll(STDOUT_FILENO, bytes))
            return ErrnoProblem("standard output", errno);
        return {};
    }
    // What the name is now, without following a link and without opening
    // anything for writing yet (O_PATH opens no device, waits on no FIFO).
    Descriptor probe(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (probe.Get() < 0) {
        if (errno == ENOENT)
            return Replace(path, bytes, nullptr);
        return ErrnoProblem(path, errno);
    }
    struct stat info {};
    if (fstat(probe.Get(), &info) != 0)
        return ErrnoProblem(path, errno);
    if (!S_ISLNK(info.st_mode))
        return WriteByKind(path, bytes, info, false);
    if (!IsTrustedOwner(info.st_uid))
        return Problem(path, "it is a link that another user made");
    Descriptor target(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (target.Get() < 0) {
        if (errno == ENOENT)
            return Problem(path, "it is a link to a file that does not exist");
        return ErrnoProblem(path, errno);
    }
    if (fstat(target.Get(), &info) != 0)
        return ErrnoProblem(path, errno);
    return WriteByKind(path, bytes, info, true);
}

} // namespace platform
