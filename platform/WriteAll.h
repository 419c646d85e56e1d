#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Writes all of bytes to fd, taking up again after a partial write or an
// interrupted call. Returns false on the first failure (errno tells why) or
// when the descriptor takes nothing; what was written by then stays written.
// For files and pipes; the caller owns fd and closes it.
bool WriteAll(int fd, std::string_view bytes);

// The same for a connected stream socket, without raising SIGPIPE when the
// other end has gone (the call fails with EPIPE instead).
bool SendAll(int socket, std::string_view bytes);

// SendAll on a non-blocking socket: when its buffer is full (EAGAIN),
// waitWritable is asked to wait until it takes more; false from it (a
// deadline passed) ends the send as failed.
bool SendAll(int socket, std::string_view bytes, const std::function<bool()>& waitWritable);

} // namespace platform
