#include "ui/dialogs/ViewNcDialog.h"

namespace ui {

ViewNcDialog::ViewNcDialog(QWidget* owner) : Dialog(kTemplateId, owner) {}

ViewNcDialog::~ViewNcDialog() {
    DestroyWindow();
}

void ViewNcDialog::DoDataExchange(platform::ui::DataExchange& dx) {
    dx.Text(kTextId, NcText);
}

} // namespace ui
