/*
 * Keeps one process-wide flag that starts false and changes only through the setter.
 */
#include "ui/main/ExitAfterTransmit.h"

namespace ui {

namespace {
bool exitAfterTransmit = false;
}

bool ExitAfterTransmit() { return exitAfterTransmit; }
void SetExitAfterTransmit(bool set) { exitAfterTransmit = set; }

} // namespace ui
