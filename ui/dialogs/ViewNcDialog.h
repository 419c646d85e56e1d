#pragma once

#include "job/JobSettings.h"
#include "platform/ui/Dialog.h"

#include <string>

namespace ui {

class ToolPathView;

// Shows an NC text in one large text box (template 140) and, beside it, the
// tool path as the job would run with Settings: the picture of the preview
// pane 1026, which "Fit" (1027) shows whole again. Selecting a line of the
// text highlights its moves in the picture. The caller sets NcText, Settings
// and SizeField (the job's first field) and runs DoModal; what the operator
// types into the box is never kept by the caller and does not change the
// picture. The focus starts on the OK button below the visible area, so
// Enter ends the dialog at once.
class ViewNcDialog : public platform::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 140;
    static constexpr int kTextId = 1025;
    static constexpr int kPreviewId = 1026;
    static constexpr int kFitId = 1027;

    explicit ViewNcDialog(QWidget* owner = nullptr);
    ~ViewNcDialog() override;

    std::string NcText;
    job::JobSettings Settings;
    std::string SizeField;

    // The picture, once the dialog is created.
    ToolPathView* Preview() const { return preview_; }

protected:
    void DeclareMessageMap() override;
    void DoDataExchange(platform::ui::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void OnTextCursorMoved();

    ToolPathView* preview_ = nullptr;
};

} // namespace ui
