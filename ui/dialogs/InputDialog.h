#pragma once

#include "platform/ui/Dialog.h"

#include <QFont>

#include <string>

namespace ui {

// Asks the operator for one line of text (template 226). The caller sets
// Title and Prompt (and InputText as a proposal), runs DoModal and reads
// InputText after an OK result. Any text is accepted, the empty one too.
class InputDialog : public platform::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 226;
    static constexpr int kEditId = 1083;
    static constexpr int kPromptId = 1373;

    explicit InputDialog(QWidget* owner = nullptr);
    ~InputDialog() override;

    std::string InputText;
    std::string Prompt;
    std::string Title;
    // A copy of the stock default GUI font, for the edit.
    QFont EditFont;

protected:
    void DoDataExchange(platform::ui::DataExchange& dx) override;
    bool OnInitDialog() override;
};

} // namespace ui
