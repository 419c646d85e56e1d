#pragma once

#include <chrono>
#include <string>

namespace platform {

// An exclusive lock on a lock file (flock), held while the object lives and
// released when it goes. The lock file is made (0600) when missing and never
// opened through a link, nor taken when it is not a regular file or belongs
// to another user than us or root: a planted one would make us create, lock
// or wait on a file of someone else's choosing. A lock that another program
// holds is waited for at most wait: a hung program must not freeze ours.
class FileLock {
public:
    FileLock(const std::string& path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Another program held the lock all the while.
    bool Busy() const;
    // Why the lock is not held: an errno value (EWOULDBLOCK when busy, EPERM
    // for a lock file of another user or not a regular file).
    int Error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

} // namespace platform
