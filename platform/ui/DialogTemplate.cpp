/*
 * Keeps one program-wide view of the dialog templates and finds them by id with a linear scan.
 * Just the span is stored, so the pointer array behind it must stay alive too.
 */
#include "platform/ui/DialogTemplate.h"

namespace platform::ui {

namespace {

std::span<const DialogTemplate* const>& HandedIn() {
    static std::span<const DialogTemplate* const> templates;
    return templates;
}

} // namespace

void SetDialogTemplates(std::span<const DialogTemplate* const> templates) {
    HandedIn() = templates;
}

const DialogTemplate* FindDialogTemplate(int id) {
    for (const DialogTemplate* t : HandedIn())
        if (t->Id == id)
            return t;
    return nullptr;
}

std::span<const DialogTemplate* const> AllDialogTemplates() { return HandedIn(); }

} // namespace platform::ui
