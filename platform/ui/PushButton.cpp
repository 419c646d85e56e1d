#include "platform/ui/PushButton.h"

#include <QShortcutEvent>

namespace platform::ui {

bool PushButton::event(QEvent* event) {
    // The focus stays where it is, as with Qt's own press. An ambiguous
    // mnemonic (two buttons with the same letter) only moves the focus: Qt
    // handles that.
    if (event->type() == QEvent::Shortcut && isEnabled() &&
        !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        click();
        return true;
    }
    return QPushButton::event(event);
}

} // namespace platform::ui
