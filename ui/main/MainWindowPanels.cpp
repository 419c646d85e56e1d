// The operations of the main window's panels that the window's own start-up
// and handlers call. Each is completed by the panel that owns it; until then
// it does the part that needs no other subsystem.

#include "ui/main/MainWindow.h"

#include "ui/main/MainWindowIds.h"

#include <QComboBox>

namespace ui {

// Port list panel. The list is rebuilt from the port table; with no machine
// model chosen it stays empty.
void MainWindow::RefillPortList() {
    PortList.RemoveAllItems();
    auto* models = ControlAs<QComboBox>(id::kModelList);
    if (!models || models->currentIndex() < 0)
        return;
    // Filling from the port table comes with the port list panel.
}

void MainWindow::OnPortWatchTimer() {
    // Port watch: comes with the port list panel.
}

// Preset list panel: fills list 1040 for a preset family.
void MainWindow::FillPresetList(int presetType) { (void)presetType; }

// Machine-model rules.
void MainWindow::ApplyModelLayout() {
    ReadControls();
    WriteControls();
}

void MainWindow::ApplySettingsRules() {
    ReadControls();
    WriteControls();
}

// NC data panel: adds the file as a new item of the NC data list.
void MainWindow::AddNcFile(const std::string& path) { (void)path; }

// Direct machine commands.
void MainWindow::SendDirectCommand(const std::string& command) { (void)command; }

// Transmission lifecycle: every running job is signalled to stop.
void MainWindow::CancelAllJobs() {}

} // namespace ui
