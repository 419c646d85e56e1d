#pragma once

#include <memory>
#include <mutex>

namespace platform {

// A manual-reset event: once Set it stays signalled, for every waiter, until
// Reset. Backed by an eventfd that is readable exactly while the event is
// signalled, so WaitAny can wait on several events (and the serial layer can
// signal one from its own thread) with one poll. All operations are safe from
// any thread.
class Event {
public:
    explicit Event(bool signalled);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // False only when the event could not be made (no file descriptors left);
    // such an event never becomes signalled for a waiter.
    bool IsValid() const { return fd_ >= 0; }

    void Set();
    void Reset();
    bool IsSet() const;

    // Readable (POLLIN) while signalled. For waiting only: never read it.
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
    mutable std::mutex lock_;
    bool signalled_ = false;
};

using EventHandle = std::shared_ptr<Event>;

} // namespace platform
