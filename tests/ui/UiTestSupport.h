#pragma once

#include "platform/MessageBox.h"
#include "platform/ui/Dialog.h"

#include <functional>
#include <string>
#include <vector>

// Answers message boxes in place of the operator while it lives, recording
// every request; restores the previous handler afterwards.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = platform::kIdOk) {
        previous_ =
            platform::SetMessageBoxHandler([this, answer](const platform::MessageBoxRequest& r) {
                requests_.push_back(r);
                if (onBox_)
                    onBox_(r);
                return answer;
            });
    }
    ~BoxRecorder() { platform::SetMessageBoxHandler(std::move(previous_)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<platform::MessageBoxRequest>& Requests() const { return requests_; }
    // Runs while the box is "open" (before it is answered).
    void OnBox(std::function<void(const platform::MessageBoxRequest&)> fn) {
        onBox_ = std::move(fn);
    }

private:
    platform::MessageBoxHandler previous_;
    std::vector<platform::MessageBoxRequest> requests_;
    std::function<void(const platform::MessageBoxRequest&)> onBox_;
};

// Runs modal dialogs in place of the operator while it lives.
class ModalAnswer {
public:
    explicit ModalAnswer(platform::ui::Dialog::ModalHook hook) {
        previous_ = platform::ui::Dialog::SetModalHook(std::move(hook));
    }
    ~ModalAnswer() { platform::ui::Dialog::SetModalHook(std::move(previous_)); }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

private:
    platform::ui::Dialog::ModalHook previous_;
};
