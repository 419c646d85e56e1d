#pragma once

#include "platform/ui/DialogTemplate.h"

#include <span>

namespace resources {

// Velmora's own dialog templates, one per window and dialog, for
// platform::ui::SetDialogTemplates at start-up.
std::span<const platform::ui::DialogTemplate* const> DialogTemplates();

} // namespace resources
