/*
 * Copies a path that fits straight into the address and reaches a longer one through its folder's
 * descriptor, closed on destruction.
 */
#include "platform/instance/SocketAddress.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

SocketAddress::SocketAddress(const std::string& path) {
    address_.sun_family = AF_UNIX;
    if (path.empty()) {
        errno = ENOENT;
        return;
    }
    // Strictly less leaves room for the closing zero: 107 bytes fit, 108 do not.
    if (path.size() < sizeof address_.sun_path) {
        std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
        valid_ = true;
        return;
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
        errno = ENAMETOOLONG;
        return;
    }
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    folderFd_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return;
    // With descriptor 7, "/a/b/s" becomes "/proc/self/fd/7/s"; the tail keeps its slash.
    const std::string shortPath = "/proc/self/fd/" + std::to_string(folderFd_) + path.substr(slash);
    if (shortPath.size() >= sizeof address_.sun_path) {
        errno = ENAMETOOLONG;
        return;
    }
    std::memcpy(address_.sun_path, shortPath.c_str(), shortPath.size() + 1);
    valid_ = true;
}

SocketAddress::~SocketAddress() {
    if (folderFd_ >= 0) {
        // close may overwrite errno, which the caller may still need.
        int error = errno;
        close(folderFd_);
        errno = error;
    }
}

} // namespace platform
