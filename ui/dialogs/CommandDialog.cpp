#include "ui/dialogs/CommandDialog.h"

#include "platform/GlobalBlock.h"
#include "ui/main/ProgressWindow.h"

#include <algorithm>

namespace ui {

CommandDialog::CommandDialog(QWidget* owner) : Dialog(kTemplateId, owner) {}

CommandDialog::~CommandDialog() { DestroyWindow(); }

void CommandDialog::DoDataExchange(platform::ui::DataExchange& dx) {
    dx.Text(kCommandId, CommandText);
}

bool CommandDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!PortLabel.empty())
        SetCaption("Transmit command to " + PortLabel);
    // Typing goes straight into the text; Enter there starts a new line.
    if (QWidget* edit = Control(kCommandId))
        edit->setFocus(Qt::OtherFocusReason);
    return false;
}

void CommandDialog::OnOK() {
    UpdateData(true);
    // An empty text is no command: nothing, not even its zero byte, is sent.
    if (CommandText.empty())
        return;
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
