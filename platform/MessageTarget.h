#pragma once

#include <cstdint>

namespace platform {

// Something that window messages can be sent to: a window on the
// user-interface thread, or a sink of a tool or a test. SendMessage has send
// semantics: it returns when the target has handled the message, whichever
// thread calls it, and gives the handler's result.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                                      std::intptr_t lParam) = 0;
};

} // namespace platform
