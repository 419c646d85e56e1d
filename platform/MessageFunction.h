#pragma once

#include "platform/MessageTarget.h"

#include <functional>
#include <utility>

namespace platform {

// A message target that hands every message to a function: for a window
// that handles messages from one source (another program, say) apart from
// those its own controls send it. Called on whatever thread sends.
class MessageFunction final : public MessageTarget {
public:
    using Handler = std::function<std::intptr_t(unsigned, std::uintptr_t, std::intptr_t)>;
    explicit MessageFunction(Handler handler) : handler_(std::move(handler)) {}

    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        return handler_(message, wParam, lParam);
    }

private:
    Handler handler_;
};

} // namespace platform
