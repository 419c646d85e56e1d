#pragma once

#include "platform/ui/Dialog.h"

#include <string>

namespace ui {

// Sends typed machine commands to the port chosen when it opened (template
// 152). "Transmit" (the OK command) sends the edit's text exactly as it
// stands, lines separated by CR LF where Enter was pressed, plus one zero
// byte, through its own invisible progress window; the dialog stays open for
// further sends; an empty text sends nothing. It opens with the focus in the
// edit. "Close" ends it.
class CommandDialog : public platform::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 152;
    static constexpr int kCommandId = 1045;

    explicit CommandDialog(QWidget* owner = nullptr);
    ~CommandDialog() override;

    std::string CommandText;
    int PortIndex = -1;
    std::string PortLabel;

protected:
    void DoDataExchange(platform::ui::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};

} // namespace ui
