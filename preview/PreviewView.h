#pragma once

#include "preview/Box.h"

namespace preview {

// Where the picture sits in a viewport of pixels: the picture point at the
// viewport's centre and the pixels per millimetre. Picture X is scaled by
// xScale (mm per picture unit) so that the drawing keeps true proportions;
// pixel Y grows downward, picture Y upward.
class PreviewView {
public:
    // Room left around the fitted picture for its labels, in pixels.
    static constexpr double kMargin = 28.0;
    // How far the view may zoom, in pixels per millimetre.
    static constexpr double kMinScale = 1e-4;
    static constexpr double kMaxScale = 1e5;

    void SetViewport(double width, double height);
    void SetXScale(double xScale) { xScale_ = xScale > 0 ? xScale : 1.0; }
    // The whole of bounds in view, centred; an empty box shows 10 mm around 0.
    void Fit(const Box& bounds);
    // Zooms by factor, keeping the picture point under (px, py) in place.
    void ZoomAt(double px, double py, double factor);
    // Moves the picture by (dx, dy) pixels.
    void PanBy(double dx, double dy);

    Point ToPixel(double x, double y) const;
    Point ToPicture(double px, double py) const;
    // The picture units in view.
    Box Visible() const;
    double PixelsPerMillimetre() const { return scale_; }
    double MillimetresPerPixel() const { return 1.0 / scale_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    double XScale() const { return xScale_; }

    bool operator==(const PreviewView&) const = default;

private:
    double width_ = 1.0, height_ = 1.0;
    double centreX_ = 0.0, centreY_ = 0.0;
    double scale_ = 1.0;
    double xScale_ = 1.0;
};

} // namespace preview
