#pragma once

#include <QListWidget>

#include <functional>

namespace platform::ui {

// A list box control. It reports a selection change only when the operator
// made it (mouse or keyboard), as list boxes do: selecting from code reports
// nothing. A double-click is first offered to the attached control class
// (which may consume it) and then reported.
class ListBoxWidget : public QListWidget {
    Q_OBJECT
public:
    explicit ListBoxWidget(QWidget* parent);
    ~ListBoxWidget() override;

    // Called with the double-click position in viewport coordinates; returns
    // true to consume the double-click so that the dialog does not see it.
    void SetDoubleClickFilter(std::function<bool(const QPoint&)> filter);

signals:
    void SelectionChangedByUser();
    void DoubleClicked();
    // Emitted while the window is being destroyed, items still in place.
    void Destroying();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <typename Fn> void AsUser(Fn&& fn);

    int userInput_ = 0;
    bool changed_ = false;
    std::function<bool(const QPoint&)> doubleClickFilter_;
};

} // namespace platform::ui
