/*
 * Tells selection changes made by the operator from those made by code. Each mouse or key handler
 * runs the base class handler inside AsUser, and the row-change slot sets a flag only while such a
 * call is active; AsUser then emits one signal after the handler has finished.
 */
#include "platform/ui/ListBoxWidget.h"

#include <QMouseEvent>

namespace platform::ui {

ListBoxWidget::ListBoxWidget(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (userInput_ > 0)
            changed_ = true;
    });
}

ListBoxWidget::~ListBoxWidget() { emit Destroying(); }

void ListBoxWidget::SetDoubleClickFilter(std::function<bool(const QPoint&)> filter) {
    doubleClickFilter_ = std::move(filter);
}

template <typename Fn> void ListBoxWidget::AsUser(Fn&& fn) {
    // A counter rather than a flag, because a base handler can call another of these handlers: the
    // outermost call alone reports.
    ++userInput_;
    fn();
    --userInput_;
    if (userInput_ == 0 && changed_) {
        // Cleared before the signal, so that a slot which handles further input starts with no
        // pending change.
        changed_ = false;
        emit SelectionChangedByUser();
    }
}

void ListBoxWidget::mousePressEvent(QMouseEvent* event) {
    AsUser([&] { QListWidget::mousePressEvent(event); });
}

void ListBoxWidget::mouseMoveEvent(QMouseEvent* event) {
    AsUser([&] { QListWidget::mouseMoveEvent(event); });
}

void ListBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
    AsUser([&] { QListWidget::mouseReleaseEvent(event); });
}

void ListBoxWidget::keyPressEvent(QKeyEvent* event) {
    AsUser([&] { QListWidget::keyPressEvent(event); });
}

void ListBoxWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    AsUser([&] { QListWidget::mouseDoubleClickEvent(event); });
    if (event->button() != Qt::LeftButton)
        return;
    if (doubleClickFilter_ && doubleClickFilter_(event->position().toPoint()))
        return;
    emit DoubleClicked();
}

} // namespace platform::ui
