#include "platform/WriteAll.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Puts all of bytes, taking up again after a partial or interrupted call;
// with waitWritable, also after a full non-blocking descriptor (EAGAIN) once
// it says there is room.
template <typename Put>
bool PutAll(std::string_view bytes, Put put, const std::function<bool()>* waitWritable = nullptr) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = put(bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && waitWritable && (*waitWritable)())
            continue;
        if (n == 0)
            errno = ENOSPC; // a file that takes nothing more is full
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool WriteAll(int fd, std::string_view bytes) {
    return PutAll(bytes,
                  [fd](const char* data, std::size_t size) { return ::write(fd, data, size); });
}

bool SendAll(int socket, std::string_view bytes) { return SendAll(socket, bytes, nullptr); }

bool SendAll(int socket, std::string_view bytes, const std::function<bool()>& waitWritable) {
    return PutAll(
        bytes,
        [socket](const char* data, std::size_t size) {
            return ::send(socket, data, size, MSG_NOSIGNAL);
        },
        waitWritable ? &waitWritable : nullptr);
}

} // namespace platform
