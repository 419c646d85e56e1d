/*
 * Draws a dialog's static controls on top of QLabel, the kind given at construction deciding
 * alignment, frame and painting. The window text is stored unchanged while the label receives a
 * converted copy. Painting takes the first case that applies: overlay, group box, black frame,
 * then a label with elision or mnemonic; the rest is left to QLabel. With the notify style, a left
 * press arms a click and the release completes it.
 */
#include "platform/ui/StaticControl.h"

#include "platform/ui/TextConversion.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

namespace platform::ui {

StaticControl::StaticControl(ControlKind kind, std::uint32_t style, QWidget* parent)
    : QLabel(parent), kind_(kind), style_(style) {
    switch (kind) {
    case ControlKind::Label:
        setWordWrap(true);
        setAlignment(((style & kCentre) ? Qt::AlignHCenter : Qt::AlignLeft) |
                     ((style & kVCentre) ? Qt::AlignVCenter : Qt::AlignTop));
        // QLabel would otherwise guess the format and render a text that looks like HTML as
        // markup.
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
    // Mouse events pass through to the widgets beneath, so the box can surround other controls
    // without taking their clicks.
    case ControlKind::GroupBox:
        // Drawn here (etched frame, title on its top edge) rather than by
        // the style: lighter to paint, and the look the templates assume.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        break;
    default:
        break;
    }
    // Applied after the switch, so it replaces a frame style the kind has just set.
    if (style & kSunken)
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void StaticControl::SetWindowText(const std::string& text) {
    text_ = text;
    // Other kinds only store the text, because QLabel's setText would clear a picture already set.
    if (kind_ == ControlKind::Label || kind_ == ControlKind::GroupBox)
        setText(DisplayText(text));
}

void StaticControl::SetElideMiddle(bool elide) {
    elideMiddle_ = elide;
    update();
}

void StaticControl::SetShowMnemonic(bool show) {
    mnemonic_ = show;
    update();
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
    if (kind_ == ControlKind::GroupBox) {
        PaintGroupBox();
        return;
    }
    if (kind_ == ControlKind::BlackFrame) {
        QPainter painter(this);
        painter.setPen(Qt::black);
        // A one-pixel outline covers one pixel more than the rectangle's size: a control 100 wide
        // needs a rectangle 99 wide to keep its right edge visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    if (kind_ == ControlKind::Label && (elideMiddle_ || mnemonic_)) {
        QPainter painter(this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        const QRect area = contentsRect();
        // Elision wins when both flags are set, and "&" is then drawn literally.
        if (elideMiddle_) {
            painter.drawText(area, alignment() | Qt::TextSingleLine,
                             fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
        } else {
            painter.drawText(area, alignment() | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
        }
        return;
    }
    QLabel::paintEvent(event);
}

void StaticControl::PaintGroupBox() {
    QPainter painter(this);
    const QPalette& colours = palette();
    QFontMetrics metrics = fontMetrics();
    // The frame starts at half the text height, so its top edge runs behind the middle of the
    // title: a height of 16 puts it at 8.
    const int top = metrics.height() / 2;
    const QRect frame = rect().adjusted(0, top, -1, -1);
    // Etched: a dark line with a light one beside it.
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(colours.color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    QString title = text();
    if (title.isEmpty())
        return;
    const int indent = metrics.averageCharWidth();
    QString shown = title;
    // Used only for measuring: "&File" counts as "File" and "A && B" as "A & B", matching what is
    // drawn.
    if (mnemonic_)
        shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    QRect titleRect(indent, 0, metrics.horizontalAdvance(shown) + 4, metrics.height());
    // Erases the frame line behind the title, so it has to come after the frame and before the
    // text.
    painter.fillRect(titleRect, colours.color(backgroundRole()));
    painter.setPen(
        colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(titleRect,
                     Qt::AlignCenter | Qt::TextSingleLine | (mnemonic_ ? Qt::TextShowMnemonic : 0),
                     title);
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
    // Qt sends press, release, double-click, release. The double-click does not arm pressed_, so
    // the last release emits nothing and the sequence gives one Clicked and one DoubleClicked.
    if (Notifies() && event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        event->accept();
        // Releasing outside the control disarms the press without a click.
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
