#pragma once

#include "platform/ui/DialogTemplate.h"

#include <QLabel>
#include <QPixmap>

#include <functional>
#include <string>

namespace platform::ui {

// A static control: text label, group box, picture (bitmap or icon), black
// frame or etched line. It keeps its window text exactly as set (line breaks as CR LF
// included) and shows it with plain line breaks. With the notify style it
// reports clicks to its dialog; a disabled static reports nothing.
class StaticControl : public QLabel {
    Q_OBJECT
public:
    StaticControl(ControlKind kind, std::uint32_t style, QWidget* parent);

    ControlKind Kind() const { return kind_; }
    bool Notifies() const { return (style_ & kNotify) != 0; }
    // Turns click reporting on or off, keeping the other style bits.
    void SetNotify(bool notify) { style_ = notify ? (style_ | kNotify) : (style_ & ~kNotify); }

    void SetWindowText(const std::string& text);
    const std::string& WindowText() const { return text_; }

    // A one-line label that shows a text too long for it with "..." in its
    // middle, so both ends (a port name at the end, say) stay readable.
    void SetElideMiddle(bool elide);
    // A label or group box whose text marks its mnemonic with "&": the
    // letter after it is underlined ("&&" shows one "&") and the dialog
    // binds Alt with that letter (Dialog). Other texts show "&" as it is.
    void SetShowMnemonic(bool show);
    bool ShowsMnemonic() const { return mnemonic_; }

    // The picture shown by a Bitmap or Icon control.
    void SetPicture(const QPixmap& picture);

    // Paints over the control after (in place of) its own drawing; used by a
    // window that draws into a frame's rectangle.
    void SetOverlay(std::function<void(QPainter&, const QRect&)> overlay);

signals:
    void Clicked();
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PaintGroupBox();

    ControlKind kind_;
    std::uint32_t style_;
    std::string text_;
    bool pressed_ = false;
    bool elideMiddle_ = false;
    bool mnemonic_ = false;
    std::function<void(QPainter&, const QRect&)> overlay_;
};

} // namespace platform::ui
