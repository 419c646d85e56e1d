#pragma once

#include <atomic>
#include <thread>

// Runs call on a thread of its own, as another program would, while this
// thread keeps serving its events through serveUntil(done) (which returns
// once done() holds); gives call's result. For talking to a window or server
// of this process that answers only from its event loop.
template <typename Call, typename ServeUntil>
auto FromOtherProgram(Call call, ServeUntil serveUntil) {
    decltype(call()) result{};
    std::atomic<bool> done = false;
    std::thread client([&] {
        result = call();
        done = true;
    });
    serveUntil([&] { return done.load(); });
    client.join();
    return result;
}
