#pragma once

#include <QPushButton>

namespace platform::ui {

// A push button (also a push-like check box) whose mnemonic (Alt+T for
// "&Transmit") clicks it at the key press, as a mouse click or Space does
// with what the dialog holds at that moment. Qt's own buttons click 100 ms
// after the mnemonic (an animated press), so keys typed in that time (the
// next command in the edit, say) would already count for the click.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent) : QPushButton(parent) {}

protected:
    bool event(QEvent* event) override;
};

} // namespace platform::ui
