/*
 * Checks how a view maps between picture units and window pixels. The tests set the viewport
 * first, since the fit works from its size, then fit a box and compare mapped points with the
 * margin, the scale or an earlier point.
 */
#include "preview/PreviewView.h"

#include <gtest/gtest.h>

namespace {

using preview::Box;
using preview::PreviewView;

TEST(PreviewView, FitShowsTheWholeBoxCentredWithinTheMargin) {
    PreviewView view;
    view.SetViewport(400, 300);
    view.Fit(Box::Of(0, 0, 60, 20));
    const preview::Point lowLeft = view.ToPixel(0, 0);
    const preview::Point topRight = view.ToPixel(60, 20);
    EXPECT_DOUBLE_EQ(lowLeft.X, PreviewView::kMargin);
    EXPECT_DOUBLE_EQ(topRight.X, 400 - PreviewView::kMargin);
    EXPECT_DOUBLE_EQ((lowLeft.Y + topRight.Y) / 2, 150.0);
    EXPECT_GT(lowLeft.Y, topRight.Y); // picture Y grows upward
}

TEST(PreviewView, RingDegreesAreScaledToMillimetres) {
    PreviewView view;
    view.SetViewport(400, 400);
    // Set before Fit, so that the fitted box is 360 * 50 / 360 = 50 mm wide, not 360.
    view.SetXScale(50.0 / 360); // a ring of 50 mm
    view.Fit(Box::Of(0, 0, 360, 10));
    EXPECT_DOUBLE_EQ(view.ToPixel(360, 0).X - view.ToPixel(0, 0).X,
                     50 * view.PixelsPerMillimetre());
}

TEST(PreviewView, ZoomKeepsThePointUnderTheMouseAndPanMoves) {
    PreviewView view;
    view.SetViewport(400, 300);
    view.Fit(Box::Of(0, 0, 60, 20));
    const preview::Point under = view.ToPicture(100, 80);
    const double scale = view.PixelsPerMillimetre();
    view.ZoomAt(100, 80, 2.0);
    // The factor multiplies the current scale; it does not replace it.
    EXPECT_DOUBLE_EQ(view.PixelsPerMillimetre(), 2 * scale);
    EXPECT_NEAR(view.ToPixel(under.X, under.Y).X, 100, 1e-9);
    EXPECT_NEAR(view.ToPixel(under.X, under.Y).Y, 80, 1e-9);
    // Pixel Y grows downward, so -5 moves the picture up: (100, 80) becomes (115, 75).
    view.PanBy(15, -5);
    EXPECT_NEAR(view.ToPixel(under.X, under.Y).X, 115, 1e-9);
    EXPECT_NEAR(view.ToPixel(under.X, under.Y).Y, 75, 1e-9);
}

} // namespace
