#pragma once

#include <algorithm>
#include <limits>

namespace preview {

// A point of the picture: millimetres, or for an unwrapped ring degrees
// around the ring (X) and millimetres along its axis (Y). Y grows upward.
struct Point {
    double X = 0.0;
    double Y = 0.0;
};

// An axis-aligned rectangle of the picture; empty until a point is added.
struct Box {
    double Left = std::numeric_limits<double>::infinity();
    double Bottom = std::numeric_limits<double>::infinity();
    double Right = -std::numeric_limits<double>::infinity();
    double Top = -std::numeric_limits<double>::infinity();

    static Box Of(double left, double bottom, double right, double top) {
        return Box{left, bottom, right, top};
    }
    bool Empty() const { return !(Left <= Right && Bottom <= Top); }
    double Width() const { return Empty() ? 0.0 : Right - Left; }
    double Height() const { return Empty() ? 0.0 : Top - Bottom; }
    void Add(double x, double y) {
        Left = std::min(Left, x);
        Right = std::max(Right, x);
        Bottom = std::min(Bottom, y);
        Top = std::max(Top, y);
    }
    void Add(const Box& other) {
        if (other.Empty())
            return;
        Add(other.Left, other.Bottom);
        Add(other.Right, other.Top);
    }
    bool Intersects(const Box& other) const {
        return !Empty() && !other.Empty() && Left <= other.Right && other.Left <= Right &&
               Bottom <= other.Top && other.Bottom <= Top;
    }
};

} // namespace preview
