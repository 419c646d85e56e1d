#include "ui/dialogs/CommandDialog.h"

#include "platform/GlobalBlock.h"
#include "ui/main/ProgressWindow.h"

#include <algorithm>

namespace ui {

CommandDialog::CommandDialog(QWidget* owner) : Dialog(kTemplateId, owner) {}

CommandDialog::~CommandDialog() {
    DestroyWindow();
}

void CommandDialog::DoDataExchange(platform::ui::DataExchange& dx) {
    dx.Text(kCommandId, CommandText);
}

bool CommandDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!PortLabel.empty())
        SetCaption("Transmit command to " + PortLabel);
    return true;
}

void CommandDialog::OnOK() {
    UpdateData(true);
    // One job of the whole text and its terminating zero byte, through a
    // progress window that is never shown and deletes itself at the end.
    auto* progress = new ProgressWindow;
    progress->PortIndex = PortIndex;
    platform::GlobalBlock block(CommandText.size() + 1);
    std::copy(CommandText.begin(), CommandText.end(), block.Data());
    progress->JobBuffer = std::move(block);
    progress->CreateModeless();
}

} // namespace ui
