/*
 * Answers a message box request through one replaceable handler, or on standard error when none is
 * set. The handler and the name and title overrides are function-local statics behind one mutex.
 * That mutex is not recursive, so code holding it must not call another function here that locks
 * it. An empty caption falls back to the title, then the name, then the executable's base name.
 */
#include "platform/MessageBox.h"

#include "platform/Paths.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

std::mutex& HandlerLock() {
    static std::mutex lock;
    return lock;
}

// Hands out a reference, so the caller must hold HandlerLock for as long as it uses it.
MessageBoxHandler& CurrentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

std::string& ApplicationNameOverride() {
    static std::string name;
    return name;
}

std::string& ApplicationTitleOverride() {
    static std::string title;
    return title;
}

int DefaultAnswer(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.Caption.c_str(), request.Text.c_str());
    switch (request.Buttons) {
    case BoxButtons::Ok:
        return kIdOk;
    // A yes/no box has no Cancel button, so its refusal is No.
    case BoxButtons::YesNo:
        return kIdNo;
    case BoxButtons::OkCancel:
    case BoxButtons::YesNoCancel:
        break;
    }
    return kIdCancel;
}

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard guard(HandlerLock());
    MessageBoxHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

int ShowMessageBox(const std::string& text, BoxButtons buttons, BoxIcon icon) {
    return ShowMessageBox(MessageBoxRequest{text, ApplicationTitle(), buttons, icon, 0});
}

int ShowMessageBox(const MessageBoxRequest& request) {
    // A copy, so that a handler replaced by another thread meanwhile stays alive until this call
    // returns.
    MessageBoxHandler handler;
    {
        std::lock_guard guard(HandlerLock());
        handler = CurrentHandler();
    }
    // The handler runs without the lock: it may block for a long time while
    // the operator reads the box, and other threads may show boxes meanwhile.
    MessageBoxRequest filled = request;
    if (filled.Caption.empty())
        filled.Caption = ApplicationTitle();
    return handler ? handler(filled) : DefaultAnswer(filled);
}

std::string ApplicationName() {
    std::lock_guard guard(HandlerLock());
    if (!ApplicationNameOverride().empty())
        return ApplicationNameOverride();
    return ModuleBaseName();
}

void SetApplicationName(const std::string& name) {
    std::lock_guard guard(HandlerLock());
    ApplicationNameOverride() = name;
}

std::string ApplicationTitle() {
    {
        // The lock ends with this block because ApplicationName takes it again.
        std::lock_guard guard(HandlerLock());
        if (!ApplicationTitleOverride().empty())
            return ApplicationTitleOverride();
    }
    return ApplicationName();
}

void SetApplicationTitle(const std::string& title) {
    std::lock_guard guard(HandlerLock());
    ApplicationTitleOverride() = title;
}

} // namespace platform
