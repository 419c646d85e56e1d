#pragma once

namespace platform::ui {

// Installs the message box handler of the windows: a QMessageBox with the
// request's caption, icon and buttons, shown on the user-interface thread.
// A box asked for from another thread is shown there too, while the asking
// thread waits for the answer. Call once the QApplication exists.
void InstallQtMessageBoxHandler();

} // namespace platform::ui
