#include "ui/controls/HyperLink.h"

#include "platform/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/StaticControl.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>

namespace ui {

void HyperLink::Attach(QWidget* widget) {
    auto* control = qobject_cast<platform::ui::StaticControl*>(widget);
    if (!control || control_)
        return;
    control_ = control;
    // The static reports clicks from now on.
    control->SetNotify(true);
    // An underlined copy of the font its dialog gave it.
    LinkFont = control->font();
    LinkFont.setUnderline(true);
    control->setFont(LinkFont);
    // The hand cursor: always available from the desktop's cursor theme.
    LinkCursor = QCursor(Qt::PointingHandCursor);
    control->setCursor(*LinkCursor);
    // The tool tip keeps its empty text, so it never shows a tip.
    control->setToolTip(QString::fromStdString(ToolTip));
    control->setMouseTracking(true);
    control->setAutoFillBackground(false);
    control->installEventFilter(this);
    connect(control, &platform::ui::StaticControl::Clicked, this, &HyperLink::OnClicked);
    ApplyColor();
}

std::string HyperLink::NoBrowserText(const std::string& address) {
    return "No web browser could be started to open " + address +
           ".\r\n\r\nOpen the address in a browser yourself.";
}

void HyperLink::OpenAddress(const std::string& address) {
    if (!platform::ui::OpenAddress(address))
        platform::ShowMessageBox(NoBrowserText(address), platform::BoxButtons::Ok,
                                 platform::BoxIcon::Warning);
}

QColor HyperLink::TextColor() const {
    if (Visited)
        return VisitedColor;
    return Hover ? HoverColor : LinkColor;
}

bool HyperLink::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            SetHover(control_->rect().contains(move->position().toPoint()));
            break;
        }
        case QEvent::Enter:
            SetHover(true);
            break;
        case QEvent::Leave:
            // The window system tells when the pointer has left the control,
            // so no mouse capture is held to learn it.
            SetHover(false);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HyperLink::SetHover(bool hover) {
    if (hover == Hover)
        return;
    Hover = hover;
    ApplyColor();
    control_->repaint();
}

void HyperLink::OnClicked() {
    OpenAddress(Target);
    Visited = true;
    ApplyColor();
    control_->update();
}

void HyperLink::ApplyColor() {
    QPalette palette = control_->palette();
    palette.setColor(QPalette::WindowText, TextColor());
    control_->setPalette(palette);
}

} // namespace ui
