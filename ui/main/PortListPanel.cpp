// The port list panel: the "Communication Port:" list (1001) shows one item
// per port table row that can serve the chosen machine model, follows the
// ports as adapters come and go, and greys the rows that are busy.

#include "ui/main/MainWindow.h"

#include "platform/FileText.h"
#include "platform/StringTable.h"
#include "platform/ui/Notifications.h"
#include "serial/PortTable.h"
#include "serial/PortsChanged.h"
#include "settings/ProfileKeys.h"
#include "ui/main/MainWindowIds.h"

#include <QComboBox>

#include <cctype>

namespace ui {

namespace {

constexpr unsigned kNoPortFoundText = 102;

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The list box's prefix selection with start index 0: the search begins at
// the second item, runs to the end and tries the first item last.
int FindByPrefix(const IconListBox& list, const std::string& prefix) {
    const int count = list.Count();
    for (int step = 1; step <= count; ++step) {
        int position = step % count;
        if (StartsWithIgnoringCase(list.ItemText(position), prefix))
            return position;
    }
    return -1;
}

} // namespace

std::string MainWindow::PortItemText(const std::string& model, const std::string& portName) {
    return "[USB] " + model + " (" + portName + ")";
}

void MainWindow::RefillPortList() {
    PortList.RemoveAllItems();
    auto* models = ControlAs<QComboBox>(id::kModelList);
    if (!models || models->currentIndex() < 0)
        return;
    const std::string model = models->currentText().toStdString();

    serial::PortTable& table = serial::GetPortTable();
    std::vector<std::string> names;
    std::vector<std::string> ports;
    table.GetDisplayNames(names);
    table.GetPortNames(ports);
    for (std::size_t i = 0; i < names.size() && i < ports.size(); ++i) {
        const bool usb = names[i].find("USB") != std::string::npos;
        if (!usb && ShowAllPorts == 0)
            continue;
        int position = PortList.AddItem(PortItemText(model, ports[i]), usb ? 1 : 0);
        if (position < 0)
            continue;
        const int row = static_cast<int>(i);
        PortList.SetItemUserData(position, row);
        PortList.SetItemEnabled(position, !table.IsBusy(row), true);
    }

    // Compared with the item texts as the window shows them: a name that an
    // older installation wrote in its 8-bit code page still matches.
    const std::string last = platform::DecodeFileText(settings::ReadText(settings::kLastPort));
    if (!last.empty())
        PortList.SetCurSel(FindByPrefix(PortList, last));
    if (PortList.CurSel() < 0)
        PortList.SetCurSel(0);
    // The list's selection change does nothing; an empty list is reported.
    if (PortList.Count() == 0)
        MessageBox(platform::LoadString(kNoPortFoundText), platform::BoxButtons::Ok,
                   platform::BoxIcon::Error);
}

void MainWindow::OnPortWatchTimer() {
    serial::PortTable& table = serial::GetPortTable();
    if (serial::PortsChanged()) {
        table.Rebuild();
        RefillPortList();
        return;
    }
    // Only the items whose busy state changed are redrawn.
    for (int position = 0; position < PortList.Count(); ++position) {
        const int row = static_cast<int>(PortList.GetItemUserData(position));
        const bool busy = table.IsBusy(row);
        if (PortList.IsItemEnabled(position) == busy)
            PortList.SetItemEnabled(position, !busy, true);
    }
}

void MainWindow::DeclarePortListHandlers() {
    OnCommand(id::kShowAllPortsCheck, platform::ui::BN_CLICKED,
              [this] { OnShowAllPortsClicked(); });
}

void MainWindow::OnShowAllPortsClicked() {
    ReadControls();
    RefillPortList();
}

int MainWindow::SelectedPortIndex() const {
    int position = PortList.CurSel();
    return position < 0 ? -1 : static_cast<int>(PortList.GetItemUserData(position));
}

} // namespace ui
