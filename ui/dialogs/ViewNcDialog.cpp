#include "ui/dialogs/ViewNcDialog.h"

#include "platform/ui/Notifications.h"
#include "preview/PreviewScene.h"
#include "ui/dialogs/ToolPathView.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace ui {

ViewNcDialog::ViewNcDialog(QWidget* owner) : Dialog(kTemplateId, owner) {}

ViewNcDialog::~ViewNcDialog() { DestroyWindow(); }

void ViewNcDialog::DeclareMessageMap() {
    OnCommand(kFitId, platform::ui::BN_CLICKED, [this] {
        if (preview_)
            preview_->Fit();
    });
}

void ViewNcDialog::DoDataExchange(platform::ui::DataExchange& dx) { dx.Text(kTextId, NcText); }

bool ViewNcDialog::OnInitDialog() {
    const bool focusFirst = Dialog::OnInitDialog();
    // The picture fills the preview frame, inside its one-pixel edge.
    if (QWidget* frame = Control(kPreviewId)) {
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(1, 1, 1, 1);
        preview_ = new ToolPathView(frame);
        layout->addWidget(preview_);
        preview_->resize(frame->size() - QSize(2, 2));
        // The line numbers of the picture are the lines of this text.
        preview_->SetScene(preview::BuildPreviewScene(Settings, NcText, SizeField, 1));
    }
    if (auto* edit = ControlAs<QPlainTextEdit>(kTextId))
        connect(edit, &QPlainTextEdit::cursorPositionChanged, this,
                [this] { OnTextCursorMoved(); });
    return focusFirst;
}

void ViewNcDialog::OnTextCursorMoved() {
    auto* edit = ControlAs<QPlainTextEdit>(kTextId);
    if (!edit || !preview_)
        return;
    preview_->HighlightLine(edit->textCursor().block().blockNumber() + 1);
}

} // namespace ui
