#pragma once

#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace platform {

// The address of a local socket at a path, for bind and connect. A socket
// address holds at most 107 bytes of path, and a runtime folder deep in a
// file system (a long TMPDIR, a test tree) may need more: such a path is
// reached through a descriptor of its folder instead
// ("/proc/self/fd/N/name"), which the address keeps open for as long as it
// lives. Invalid (errno set) when the path has no name, or its folder cannot
// be opened.
class SocketAddress {
public:
    explicit SocketAddress(const std::string& path);
    ~SocketAddress();
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool Valid() const { return valid_; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t Size() const { return sizeof address_; }

private:
    sockaddr_un address_{};
    int folderFd_ = -1;
    bool valid_ = false;
};

} // namespace platform
