#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform::ui {

namespace {

// The left or top coordinate of a span of length size inside [low, high):
// moved in from the far edge first, then from the near one, so that a span
// longer than the room starts at the near edge.
int PlaceSpan(int start, int size, int low, int high) {
    return std::max(low, std::min(start, high - size));
}

} // namespace

QRect PlaceInside(const QRect& frame, const QRect& available) {
    if (available.isEmpty())
        return frame;
    const int x =
        PlaceSpan(frame.x(), frame.width(), available.x(), available.x() + available.width());
    const int y =
        PlaceSpan(frame.y(), frame.height(), available.y(), available.y() + available.height());
    return QRect(QPoint(x, y), frame.size());
}

void PlaceOnScreen(QWidget& window, int cascadeSteps) {
    const QRect client = window.geometry();
    QScreen* screen = QGuiApplication::screenAt(client.center());
    if (!screen)
        screen = window.screen();
    if (!screen)
        return;
    // The frame as the window manager draws it once it has framed the
    // window (a window shown again), else as assumed.
    const QRect known = window.frameGeometry();
    const QMargins margins =
        known != client ? QMargins(client.left() - known.left(), client.top() - known.top(),
                                   known.right() - client.right(), known.bottom() - client.bottom())
                        : kAssumedFrame;
    const QRect frame = client.marginsAdded(margins);
    const QRect placed =
        PlaceInside(frame.translated(cascadeSteps * kCascadeStep, cascadeSteps * kCascadeStep),
                    screen->availableGeometry());
    // A window's position is that of its frame as far as the window knows
    // it: the client's corner before the window manager has framed it.
    if (placed != frame)
        window.move(placed.topLeft() + QPoint(margins.left(), margins.top()) -
                    (client.topLeft() - known.topLeft()));
}

} // namespace platform::ui
