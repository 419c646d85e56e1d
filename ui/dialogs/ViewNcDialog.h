#pragma once

#include "platform/ui/Dialog.h"

#include <string>

namespace ui {

// Shows an NC text in one large text box (template 140). The caller sets
// NcText and runs DoModal; what the operator types into the box is never
// kept by the caller. The focus starts on the OK button below the visible
// area, so Enter ends the dialog at once.
class ViewNcDialog : public platform::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 140;
    static constexpr int kTextId = 1025;

    explicit ViewNcDialog(QWidget* owner = nullptr);
    ~ViewNcDialog() override;

    std::string NcText;

protected:
    void DoDataExchange(platform::ui::DataExchange& dx) override;
};

} // namespace ui
