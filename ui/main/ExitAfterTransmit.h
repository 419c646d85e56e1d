#pragma once

namespace ui {

// The application's flag by which the end of a whole job ends the
// application: set when "7. Transmit" starts a job; while it is set, the
// first progress window to be destroyed ends the main window's modal run.
// User-interface thread only.
bool ExitAfterTransmit();
void SetExitAfterTransmit(bool set);

} // namespace ui
