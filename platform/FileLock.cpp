/*
 * Polls for an exclusive flock in the constructor and lets it go in the destructor; the descriptor
 * stays open just while the lock is held, so fd_ doubles as the held flag and error_ says why it
 * is -1.
 */
#include "platform/FileLock.h"

#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                 0600);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    struct stat info {};
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || !IsTrustedOwner(info.st_uid)) {
        error_ = EPERM;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    auto deadline = std::chrono::steady_clock::now() + wait;
    // The lock is tried before the clock is looked at, so a wait of zero still makes one attempt.
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            error_ = errno == EINTR ? EWOULDBLOCK : errno;
            ::close(fd_);
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0)
        ::close(fd_); // closing releases the lock
}

bool FileLock::Busy() const { return error_ == EWOULDBLOCK; }

} // namespace platform
