#include "tools/velmora-job/LoadNcDataFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora_job {

namespace {

// The most an NC text may hold: its length is a signed 32-bit count.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kChunk = 1 << 16;

const std::string kTooLarge = ": too large: an NC data file may hold at most 2147483647 bytes";

// Closes a descriptor that this reader opened.
struct Descriptor {
    int Fd;
    bool Owned;
    ~Descriptor() {
        if (Owned)
            ::close(Fd);
    }
};

// Reads what fd gives until its end, at most kMaxBytes; false with error set.
bool ReadAll(const std::string& path, int fd, std::string& bytes, std::string& error) {
    std::size_t size = bytes.size();
    for (;;) {
        if (bytes.size() - size < kChunk)
            bytes.resize(size + kChunk);
        ssize_t n = ::read(fd, bytes.data() + size, kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking standard input: wait until it has more.
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) {
                error = path + ": " + std::strerror(errno);
                return false;
            }
            continue;
        }
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
        if (size > kMaxBytes) {
            error = path + kTooLarge;
            return false;
        }
    }
    bytes.resize(size);
    return true;
}

} // namespace

bool LoadNcDataFile(const std::string& path, NcDataFile& file, std::string& error) {
    const bool standardInput = path == "-";
    // A FIFO is opened without waiting for a writer; reading then waits for
    // a writer that is there, and ends at once when there is none.
    Descriptor in{standardInput
                      ? STDIN_FILENO
                      : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY),
                  !standardInput};
    if (in.Fd < 0) {
        in.Owned = false;
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(in.Fd, &status) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool regular = S_ISREG(status.st_mode);
    const bool pipe = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
    if (!regular && !pipe) {
        error = path + (standardInput ? ": standard input" : ": this") +
                " is not a file or a pipe: give the NC data file itself";
        return false;
    }
    if (regular && static_cast<std::uint64_t>(status.st_size) > kMaxBytes) {
        error = path + kTooLarge;
        return false;
    }
    if (!standardInput) {
        int flags = ::fcntl(in.Fd, F_GETFL);
        if (flags < 0 || ::fcntl(in.Fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    try {
        std::string bytes;
        if (regular)
            bytes.reserve(static_cast<std::size_t>(status.st_size) + kChunk);
        if (!ReadAll(path, in.Fd, bytes, error))
            return false;
        if (bytes.empty() && S_ISFIFO(status.st_mode) && !standardInput) {
            error = path + ": no program writes to this named pipe (FIFO), so it gives no NC "
                           "data: start the program that writes it first";
            return false;
        }
        file = SplitNcDataFile(std::move(bytes));
    } catch (const std::bad_alloc&) {
        error = path + ": not enough memory to read the file";
        return false;
    }
    return true;
}

} // namespace velmora_job
