#include "platform/serial/Event.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

Event::Event(bool signalled) : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (signalled)
        Set();
}

Event::~Event() {
    if (fd_ >= 0)
        close(fd_);
}

// The counter of the eventfd is 1 while signalled and 0 otherwise; the flag
// under the lock keeps Set and Reset from adding or draining twice.
void Event::Set() {
    std::lock_guard guard(lock_);
    if (signalled_ || fd_ < 0)
        return;
    std::uint64_t one = 1;
    if (write(fd_, &one, sizeof one) == sizeof one)
        signalled_ = true;
}

void Event::Reset() {
    std::lock_guard guard(lock_);
    if (!signalled_)
        return;
    std::uint64_t value = 0;
    if (read(fd_, &value, sizeof value) == sizeof value)
        signalled_ = false;
}

bool Event::IsSet() const {
    std::lock_guard guard(lock_);
    return signalled_;
}

} // namespace platform
