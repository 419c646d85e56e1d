#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

namespace ui {

// The coolant dwell times in seconds (template 151), and a hidden machine
// combo through which the stored model passes. OK exchanges and checks the
// fields: an edit that does not hold a number keeps the dialog open with the
// focus on it.
class OptionDialog : public platform::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 151;
    static constexpr int kDwellOnId = 1044;
    static constexpr int kDwellOffId = 1045;
    static constexpr int kMachineId = 1049;

    explicit OptionDialog(QWidget* owner = nullptr);
    ~OptionDialog() override;

    double DwellOn = 0.0;
    double DwellOff = 0.0;
    std::int32_t Machine = -1;

protected:
    void DoDataExchange(platform::ui::DataExchange& dx) override;
};

} // namespace ui
