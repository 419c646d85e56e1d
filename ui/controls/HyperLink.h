#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QObject>

#include <optional>
#include <string>

namespace platform::ui {
class StaticControl;
}

namespace ui {

// Turns a static text control into a web link: underlined text in link
// colours, the hand cursor over it, red while the pointer is over it, dark
// blue once clicked, and a click opens Target through the desktop.
// Attached to an existing static control of a dialog by the dialog's first
// field exchange; the dialog then sets the target from the control's text.
class HyperLink : public QObject {
    Q_OBJECT
public:
    HyperLink() = default;
    ~HyperLink() override = default;

    bool IsAttached() const { return control_ != nullptr; }
    // The set-up: click reporting on, underlined copy of the control's font,
    // hand cursor, tool tip with an empty text.
    void Attach(QWidget* control);

    void SetTarget(const std::string& address) { Target = address; }
    // Hands the address to the desktop; when no browser can be started
    // (or the address is no web address), a message box says so.
    static void OpenAddress(const std::string& address);
    static std::string NoBrowserText(const std::string& address);

    // The colour the text is drawn in now.
    QColor TextColor() const;
    platform::ui::StaticControl* Control() const { return control_; }

    // The link's state: its pointer shape, and whether the pointer is over it.
    std::optional<QCursor> LinkCursor;
    bool Hover = false;
    bool Visited = false;
    QFont LinkFont;
    std::string ToolTip;
    std::string Target;
    QColor HoverColor = QColor(255, 0, 0);
    QColor LinkColor = QColor(0, 0, 255);
    QColor VisitedColor = QColor(5, 34, 143);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnClicked();
    void SetHover(bool hover);
    void ApplyColor();

    platform::ui::StaticControl* control_ = nullptr;
};

} // namespace ui
