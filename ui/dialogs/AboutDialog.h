#pragma once

#include "platform/ui/Dialog.h"
#include "ui/controls/HyperLink.h"

namespace ui {

// The About box (template 100): version, a short description and the maker's
// web link, which opens the address it shows.
class AboutDialog : public platform::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 100;
    static constexpr int kLinkId = 1052;

    explicit AboutDialog(QWidget* owner = nullptr);
    ~AboutDialog() override;

    HyperLink Link;

protected:
    void DoDataExchange(platform::ui::DataExchange& dx) override;
    bool OnInitDialog() override;
};

} // namespace ui
