#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace platform::ui {

// Where a window goes on the screen. Frames are window rectangles with the
// window manager's frame (title bar and edges) included.

// frame moved as little as possible so that it lies inside available (the
// screen without its panels). A frame taller or wider than available is put
// against available's top or left edge: the title bar, by which the
// operator moves the window, is always on the screen.
QRect PlaceInside(const QRect& frame, const QRect& available);

// How far each further instance's first window is moved right and down from
// where the first one opens, so that one never hides the other exactly.
inline constexpr int kCascadeStep = 32;

// Places a top-level window: moved cascadeSteps steps of kCascadeStep right
// and down, then inside its screen's available area by PlaceInside. Before
// the window manager has framed the window its frame is assumed to have the
// margins of a common title bar; placed again once it is framed, it moves
// by what the real frame differs.
void PlaceOnScreen(QWidget& window, int cascadeSteps = 0);

// The frame assumed around a window that is not framed yet.
inline constexpr QMargins kAssumedFrame{4, 28, 4, 4};

} // namespace platform::ui
