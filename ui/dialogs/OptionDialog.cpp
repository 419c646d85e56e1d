#include "ui/dialogs/OptionDialog.h"

namespace ui {

OptionDialog::OptionDialog(QWidget* owner) : Dialog(kTemplateId, owner) {}

OptionDialog::~OptionDialog() { DestroyWindow(); }

void OptionDialog::DoDataExchange(platform::ui::DataExchange& dx) {
    // The first field that does not convert ends the pass, so the operator
    // sees one request for a number at a time.
    dx.Double(kDwellOnId, DwellOn);
    if (dx.Failed())
        return;
    dx.Double(kDwellOffId, DwellOff);
    if (dx.Failed())
        return;
    int machine = Machine;
    dx.ComboIndex(kMachineId, machine);
    Machine = machine;
}

} // namespace ui
