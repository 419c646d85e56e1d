/*
 * Filters an address down to an http or https URL and hands it to the desktop's browser, unless a
 * replacement handler is set. That handler is shared by the whole process behind one lock and
 * receives the address as given.
 */
#include "platform/ui/ShellOpen.h"

#include "platform/ui/TextConversion.h"

#include <QDesktopServices>
#include <QUrl>

#include <mutex>

namespace platform::ui {

namespace {

std::mutex& HandlerLock() {
    static std::mutex lock;
    return lock;
}

OpenAddressHandler& CurrentHandler() {
    static OpenAddressHandler handler;
    return handler;
}

QUrl WebUrl(const std::string& address) {
    // An absolute file path comes back as a file URL, which the scheme test turns into an empty
    // one.
    QUrl url = QUrl::fromUserInput(ToQString(address).trimmed());
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};
    return url;
}

bool OpenWithDesktop(const std::string& address) {
    QUrl url = WebUrl(address);
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

} // namespace

bool IsWebAddress(const std::string& address) { return !WebUrl(address).isEmpty(); }

OpenAddressHandler SetOpenAddressHandler(OpenAddressHandler handler) {
    std::lock_guard guard(HandlerLock());
    OpenAddressHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

bool OpenAddress(const std::string& address) {
    OpenAddressHandler handler;
    {
        // The copy is called after the lock is released, so a handler may call
        // SetOpenAddressHandler without deadlocking.
        std::lock_guard guard(HandlerLock());
        handler = CurrentHandler();
    }
    return handler ? handler(address) : OpenWithDesktop(address);
}

} // namespace platform::ui
