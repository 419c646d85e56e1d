#pragma once

namespace platform::ui {

// Sets up the running QApplication for Velmora's windows: the dialog style,
// the message box handler and the application's icon. Call once after the
// QApplication is constructed and before the first window.
void SetUpApplication();

} // namespace platform::ui
