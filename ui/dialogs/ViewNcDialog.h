#pragma once

#include "job/JobSettings.h"
#include "platform/ui/Dialog.h"
#include "settings/ProfileKeys.h"

#include <QRect>
#include <QSize>

#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace ui {

class NcTextView;
class ToolPathView;

// Shows an NC text (template 140) and, beside it, the tool path as the job
// would run with Settings: the picture of the preview pane 1026, which "Fit"
// (1027) shows whole again, with a legend and a caption that says how the
// job is seen. What the check before sending finds is marked in red on the
// picture and said under the caption. The text is read-only, with line numbers (NcTextView, over
// NcText's own bytes, in the place of the template's text box 1025).
// Choosing a line of the text highlights it and its moves; a click on a move
// chooses its line, and the line of the move under the mouse is marked in
// the text. The dialog can be resized and maximized: the text grows in
// height, the picture takes the rest of the room, and the size is kept for
// the next time. The caller sets NcText (which must outlive the dialog),
// Settings and SizeField (the job's first field) and runs DoModal. The focus
// starts on the OK button below the visible area, so Enter ends the dialog
// at once.
class ViewNcDialog : public platform::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 140;
    static constexpr int kTextId = 1025;
    static constexpr int kPreviewId = 1026;
    static constexpr int kFitId = 1027;

    // The size the operator last gave the dialog, in pixels (0: the
    // template's).
    static constexpr settings::IntKey kWidthKey{settings::kSectionVelmora, "ViewWidth", 0};
    static constexpr settings::IntKey kHeightKey{settings::kSectionVelmora, "ViewHeight", 0};

    explicit ViewNcDialog(QWidget* owner = nullptr);
    ~ViewNcDialog() override;

    std::string_view NcText;
    job::JobSettings Settings;
    std::string SizeField;

    // The picture and the text, once the dialog is created.
    ToolPathView* Preview() const { return preview_; }
    NcTextView* Text() const { return text_; }
    // How the picture shows the job, below it.
    QLabel* Caption() const { return caption_; }
    // Below the caption: the sentences of the job's check (the one made at
    // "7. Transmit"), one a line; hidden when the check finds nothing or
    // has nothing to check against.
    QLabel* Findings() const { return findings_; }

protected:
    void DeclareMessageMap() override;
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A control that keeps its distance to the dialog's edges: to the left
    // and top always, to the right and bottom when it grows that way.
    struct Anchoring {
        QWidget* Widget;
        QRect Start;
        bool GrowsRight, GrowsDown, FollowsRight, FollowsBottom;
    };
    void Anchor(int id, bool growsRight, bool growsDown, bool followsRight, bool followsBottom);
    void BuildPicture(QWidget* frame);
    void BuildText(QWidget* box);
    void RestoreSize();
    void KeepSize();

    ToolPathView* preview_ = nullptr;
    NcTextView* text_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* findings_ = nullptr;
    QSize startSize_;
    std::vector<Anchoring> anchors_;
};

// The caption under the picture: how the picture shows a job with settings.
std::string ViewCaption(const job::JobSettings& settings, bool ring);

} // namespace ui
