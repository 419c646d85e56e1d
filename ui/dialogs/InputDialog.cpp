/*
 * Moves prompt and answer between members and controls, and on opening sets the edit's font, an
 * optional caption and the focus.
 */
#include "ui/dialogs/InputDialog.h"

#include "platform/ui/DialogUnits.h"

namespace ui {

InputDialog::InputDialog(QWidget* owner)
    : Dialog(kTemplateId, owner), EditFont(platform::ui::StockDefaultGuiFont()) {}

InputDialog::~InputDialog() { DestroyWindow(); }

void InputDialog::DoDataExchange(platform::ui::DataExchange& dx) {
    dx.Text(kEditId, InputText);
    dx.Text(kPromptId, Prompt);
}

bool InputDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    if (QWidget* edit = Control(kEditId))
        edit->setFont(EditFont);
    if (!Title.empty())
        SetCaption(Title);
    // Typing goes straight into the answer; Enter still ends with OK.
    if (QWidget* edit = Control(kEditId))
        edit->setFocus(Qt::OtherFocusReason);
    // As in a Windows dialog procedure, false means the focus was already placed here.
    return false;
}

} // namespace ui
