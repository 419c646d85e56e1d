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
// Box in double precision; BoxF in single, where many are kept (one per run
// of a simplified path).
template <class T> struct BasicBox {
    T Left = std::numeric_limits<T>::infinity();
    T Bottom = std::numeric_limits<T>::infinity();
    T Right = -std::numeric_limits<T>::infinity();
    T Top = -std::numeric_limits<T>::infinity();

    static BasicBox Of(double left, double bottom, double right, double top) {
        return BasicBox{T(left), T(bottom), T(right), T(top)};
    }
    bool Empty() const { return !(Left <= Right && Bottom <= Top); }
    double Width() const { return Empty() ? 0.0 : double(Right) - double(Left); }
    double Height() const { return Empty() ? 0.0 : double(Top) - double(Bottom); }
    void Add(double x, double y) {
        Left = std::min(Left, T(x));
        Right = std::max(Right, T(x));
        Bottom = std::min(Bottom, T(y));
        Top = std::max(Top, T(y));
    }
    template <class U> void Add(const BasicBox<U>& other) {
        if (other.Empty())
            return;
        Add(other.Left, other.Bottom);
        Add(other.Right, other.Top);
    }
    template <class U> bool Intersects(const BasicBox<U>& other) const {
        return !Empty() && !other.Empty() && Left <= other.Right && other.Left <= Right &&
               Bottom <= other.Top && other.Bottom <= Top;
    }
};

using Box = BasicBox<double>;
using BoxF = BasicBox<float>;

} // namespace preview
