#include "platform/ui/StaticControl.h"

#include "platform/ui/TextConversion.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform::ui {

StaticControl::StaticControl(ControlKind kind, std::uint32_t style, QWidget* parent)
    : QLabel(parent), kind_(kind), style_(style) {
    switch (kind) {
    case ControlKind::Label:
        setWordWrap(true);
        setAlignment(((style & kCentre) ? Qt::AlignHCenter : Qt::AlignLeft) |
                     ((style & kVCentre) ? Qt::AlignVCenter : Qt::AlignTop));
        setTextFormat(Qt::PlainText);
        break;
    case ControlKind::Bitmap:
        setScaledContents(true);
        break;
    case ControlKind::Icon:
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    case ControlKind::BlackFrame:
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        break;
    case ControlKind::EtchedLine:
        setFrameStyle(QFrame::HLine | QFrame::Sunken);
        break;
    default:
        break;
    }
    if (style & kSunken)
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void StaticControl::SetWindowText(const std::string& text) {
    text_ = text;
    if (kind_ == ControlKind::Label)
        setText(DisplayText(text));
}

void StaticControl::SetPicture(const QPixmap& picture) { setPixmap(picture); }

void StaticControl::SetOverlay(std::function<void(QPainter&, const QRect&)> overlay) {
    overlay_ = std::move(overlay);
    update();
}

void StaticControl::paintEvent(QPaintEvent* event) {
    if (overlay_) {
        QPainter painter(this);
        overlay_(painter, rect());
        return;
    }
    if (kind_ == ControlKind::BlackFrame) {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    QLabel::paintEvent(event);
}

void StaticControl::mousePressEvent(QMouseEvent* event) {
    if (Notifies() && event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void StaticControl::mouseReleaseEvent(QMouseEvent* event) {
    if (Notifies() && event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        event->accept();
        if (rect().contains(event->position().toPoint()))
            emit Clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void StaticControl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (Notifies() && event->button() == Qt::LeftButton) {
        event->accept();
        emit DoubleClicked();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

} // namespace platform::ui
