/*
 * Ties the link control to a HyperLink and, once the base set-up is done, uses its text as
 * address.
 */
#include "ui/dialogs/AboutDialog.h"

namespace ui {

AboutDialog::AboutDialog(QWidget* owner) : Dialog(kTemplateId, owner) {}

AboutDialog::~AboutDialog() { DestroyWindow(); }

void AboutDialog::DoDataExchange(platform::ui::DataExchange& dx) { dx.Control(kLinkId, Link); }

bool AboutDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    Link.SetTarget(ItemText(kLinkId));
    return true;
}

} // namespace ui
