#pragma once

#include "platform/serial/Event.h"

#include <initializer_list>
#include <string>

namespace platform {

// Events by name, within this process: every CreateNamedEvent with the same
// name gives a handle to the same event while any handle to it is still held,
// so two threads reach one event through handles of their own. The initial
// state applies only when the call creates the event. An empty name makes a
// new unnamed event. Returns null when no event can be made.
EventHandle CreateNamedEvent(const std::string& name, bool signalled);

// WaitAny results besides the index of the signalled event.
inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;
// Timeout that never expires.
inline constexpr int kInfinite = -1;

// Waits until one of the events is signalled and returns its position in the
// list; when several are, the lowest position wins. kWaitTimeout after
// timeoutMs milliseconds (kInfinite: no limit), kWaitFailed for an empty list,
// a null or invalid event, or a failing wait.
int WaitAny(std::initializer_list<const Event*> events, int timeoutMs);

} // namespace platform
