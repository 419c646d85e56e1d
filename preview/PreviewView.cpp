/*
 * Maps between picture units and viewport pixels through one centre point and one scale, which
 * fitting, zooming and panning change and the conversions read. X carries the extra factor
 * xScale_, and Y is flipped. Set the viewport and X scale before calling Fit, which derives the
 * zoom from both.
 */
#include "preview/PreviewView.h"

#include <algorithm>
#include <cmath>

namespace preview {

void PreviewView::SetViewport(double width, double height) {
    width_ = std::max(width, 1.0);
    height_ = std::max(height, 1.0);
}

void PreviewView::Fit(const Box& bounds) {
    Box b = bounds.Empty() ? Box::Of(-5.0, -5.0, 5.0, 5.0) : bounds;
    // The floors keep a flat or single-point box from dividing by zero. In an 800 by 600 viewport,
    // a 100 by 50 mm box gives min(744 / 100, 544 / 50) = 7.44 pixels per millimetre.
    const double w = std::max(b.Width() * xScale_, 1e-3);
    const double h = std::max(b.Height(), 1e-3);
    const double roomX = std::max(width_ - 2 * kMargin, 1.0);
    const double roomY = std::max(height_ - 2 * kMargin, 1.0);
    scale_ = std::clamp(std::min(roomX / w, roomY / h), kMinScale, kMaxScale);
    centreX_ = (b.Left + b.Right) / 2;
    centreY_ = (b.Bottom + b.Top) / 2;
}

void PreviewView::ZoomAt(double px, double py, double factor) {
    // Written as a negation so that NaN is rejected too.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    const Point before = ToPicture(px, py);
    scale_ = std::clamp(scale_ * factor, kMinScale, kMaxScale);
    const Point after = ToPicture(px, py);
    // The shift is measured after clamping, so at a zoom limit the picture stays still.
    centreX_ += before.X - after.X;
    centreY_ += before.Y - after.Y;
}

void PreviewView::PanBy(double dx, double dy) {
    centreX_ -= dx / (scale_ * xScale_);
    centreY_ += dy / scale_;
}

Point PreviewView::ToPixel(double x, double y) const {
    return {width_ / 2 + (x - centreX_) * xScale_ * scale_, height_ / 2 - (y - centreY_) * scale_};
}

Point PreviewView::ToPicture(double px, double py) const {
    return {centreX_ + (px - width_ / 2) / (scale_ * xScale_),
            centreY_ - (py - height_ / 2) / scale_};
}

Box PreviewView::Visible() const {
    Box b;
    const Point a = ToPicture(0, 0), c = ToPicture(width_, height_);
    b.Add(a.X, a.Y);
    b.Add(c.X, c.Y);
    return b;
}

} // namespace preview
