/*
 * Keeps a process-wide table from names to events and waits on several events with one poll. The
 * table holds weak pointers, so the handles given out alone decide how long an event lives;
 * WaitAny needs no table and works on the descriptors of named and unnamed events alike.
 */
#include "platform/serial/NamedEvents.h"

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <poll.h>
#include <vector>

namespace platform {

namespace {

struct Registry {
    std::mutex Lock;
    std::map<std::string, std::weak_ptr<Event>> Events;
};

// Never destroyed: events are still opened and set while static objects go
// away at exit (a table cancelling its jobs), in whatever order that is.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

EventHandle CreateNamedEvent(const std::string& name, bool signalled) {
    if (name.empty()) {
        auto event = std::make_shared<Event>(signalled);
        return event->IsValid() ? event : nullptr;
    }
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.Lock);
    // Creates an empty slot for a new name. The reference stays good through the code below
    // because map nodes do not move.
    std::weak_ptr<Event>& slot = registry.Events[name];
    if (EventHandle existing = slot.lock())
        return existing;
    auto event = std::make_shared<Event>(signalled);
    if (!event->IsValid()) {
        // Takes the empty slot out again, so a failed creation leaves no entry behind.
        registry.Events.erase(name);
        return nullptr;
    }
    // Must come before the sweep, which would otherwise erase this still empty slot as expired.
    slot = event;
    // Forget names whose last handle is gone, so the map stays small.
    for (auto it = registry.Events.begin(); it != registry.Events.end();)
        it = it->second.expired() ? registry.Events.erase(it) : std::next(it);
    return event;
}

// The pointers are not owned: the caller keeps every event alive until the wait returns.
int WaitAny(std::initializer_list<const Event*> events, int timeoutMs) {
    if (events.size() == 0)
        return kWaitFailed;
    std::vector<pollfd> fds;
    fds.reserve(events.size());
    for (const Event* event : events) {
        if (!event || !event->IsValid())
            return kWaitFailed;
        fds.push_back(pollfd{event->Descriptor(), POLLIN, 0});
    }
    using Clock = std::chrono::steady_clock;
    // Fixed once, so that a poll restarted after a signal waits only for what is left.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = kInfinite;
        if (timeoutMs >= 0) {
            // Rounded up: 0.3 ms left polls for 1 ms, where rounding down would report the timeout
            // early. With nothing left, poll still checks once.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        int ready = poll(fds.data(), fds.size(), wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return kWaitFailed;
        }
        if (ready == 0)
            return kWaitTimeout;
        // Nothing is read from the descriptors, so the event stays signalled for other waiters.
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents & (POLLERR | POLLNVAL))
                return kWaitFailed;
            if (fds[i].revents & POLLIN)
                return static_cast<int>(i);
        }
    }
}

} // namespace platform
