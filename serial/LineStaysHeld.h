#pragma once

#include "platform/serial/Event.h"
#include "platform/serial/SerialPort.h"

#include <chrono>
#include <functional>
#include <optional>

namespace serial {

// How long a hold must last before it is taken for the operator's (the
// machine stopped) rather than the machine's flow control: twice the
// longest pause that the machine ended by itself during this job, and never
// less than shortest nor more than longest. A machine that works slower than
// the line pauses it for seconds at a time; a fast one for a moment. Until a
// pause has ended (longestPause empty) nothing is known of the machine's
// pace, and the first pause of a slow machine lasts as long as it takes to
// work off its whole buffer: then longest.
std::chrono::milliseconds HoldThreshold(std::optional<std::chrono::milliseconds> longestPause,
                                        std::chrono::milliseconds shortest,
                                        std::chrono::milliseconds longest);

// What a cancel that waits in LineStaysHeld listens to and says: again (may
// be null) signalled means the operator has cancelled once more and the
// hold is taken for the operator's at once; onNotice (may be empty) is
// called once, when the wait has lasted noticeAfter, so that the operator
// learns what the cancel waits for.
struct HoldWatch {
    const platform::Event* Again = nullptr;
    std::chrono::milliseconds NoticeAfter{0};
    std::function<void()> OnNotice;
};

// Whether the machine holds the port's output (XOFF in force) and goes on
// holding it until the hold has lasted longer than HoldThreshold (counted
// from the XOFF, not from this call), or until watch.Again is signalled
// while it holds: the state is polled every poll, and an XON before that
// means the XOFF was the machine's flow control. False at once when the
// line is not held, and when the port has gone.
bool LineStaysHeld(platform::SerialPort& port, std::chrono::milliseconds shortest,
                   std::chrono::milliseconds longest, std::chrono::milliseconds poll,
                   const HoldWatch& watch = {});

// Waits until the machine releases the line, polling every poll (and once
// more after the release). True when the line was released or the port has
// gone; false at once when giveUp (may be null) is signalled first.
bool WaitWhileHeld(platform::SerialPort& port, std::chrono::milliseconds poll,
                   const platform::Event* giveUp);

} // namespace serial
