// The operations of the main window's panels that the window's own start-up
// and handlers call. Each is completed by the panel that owns it; until then
// it does the part that needs no other subsystem.

#include "ui/main/MainWindow.h"

#include "ui/main/MainWindowIds.h"

#include <QComboBox>

namespace ui {

} // namespace ui
