#pragma once

#include "platform/GlobalBlock.h"
#include "platform/MessageTarget.h"
#include "platform/serial/Event.h"
#include "serial/PortTable.h"

#include <cstdint>
#include <memory>
#include <string>

namespace serial {

// What StartJob hands to one run of the worker; the worker owns it and
// deletes it at its end.
struct TransmitJob {
    PortTable* Table = nullptr;
    std::int32_t PortIndex = -1;
    platform::GlobalBlock Buffer; // the worker's own copy of the job text
    std::uint32_t Length = 0;     // bytes to send
    // Taken at StartJob, so that the worker reads nothing of the table later
    // on: the row generation it writes (whose names and device paths never
    // change), the window it reports to, the baud rate and the row's cancel
    // event (reset at StartJob, so a cancel left over from an earlier job has
    // no effect, and held until the worker ends, so a cancel asked for while
    // the worker still opens the port counts).
    std::shared_ptr<PortTable::Rows> Rows;
    platform::MessageTarget* NotifyWindow = nullptr;
    std::int32_t BaudRate = kLowBaudRate;
    platform::EventHandle CancelEvent;
};

} // namespace serial
