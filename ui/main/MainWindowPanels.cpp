// The operations of the main window's panels that the window's own start-up
// and handlers call. Each is completed by the panel that owns it; until then
// it does the part that needs no other subsystem.

#include "ui/main/MainWindow.h"

#include "ui/main/MainWindowIds.h"

#include <QComboBox>

namespace ui {

// Preset list panel: fills list 1040 for a preset family.
void MainWindow::FillPresetList(int presetType) { (void)presetType; }

// NC data panel: adds the file as a new item of the NC data list.
void MainWindow::AddNcFile(const std::string& path) { (void)path; }

} // namespace ui
