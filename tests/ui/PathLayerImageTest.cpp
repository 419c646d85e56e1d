// The path layer painted in stripes on several threads is the picture one
// painter makes (seams included), and stops when asked.

#include "preview/PathLayerImage.h"
#include "preview/PreviewPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

// Long cutting moves (solid lines, which any stripe draws alike) on a plate.
preview::PreviewScene Scene() {
    preview::PreviewScene scene;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> at(0, 50);
    float x = 0, y = 0;
    for (int i = 0; i < 300; ++i) {
        preview::PathMove m;
        m.StartX = x;
        m.StartY = y;
        m.EndX = x = at(random);
        m.EndY = y = at(random);
        m.Line = i + 1;
        scene.Moves.push_back(m);
    }
    scene.Plate = preview::Box::Of(0, 0, 50, 50);
    return scene;
}

preview::PreviewView Fitted(const preview::PreviewScene& scene) {
    preview::PreviewView view;
    view.SetViewport(400, 300);
    view.Fit(scene.Bounds());
    return view;
}

TEST(PathLayerImage, StripesPaintThePictureOnePainterPaints) {
    const preview::PreviewScene scene = Scene();
    const preview::PreviewView view = Fitted(scene);
    const preview::SimplifiedPath path(scene.Moves, view.MillimetresPerPixel(), 1.0);
    QImage whole(400, 300, QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        EXPECT_TRUE(preview::PaintPathLayer(painter, scene, path, view));
    }
    QImage striped(400, 300, QImage::Format_RGB32);
    const std::atomic<bool> never = false;
    EXPECT_TRUE(preview::PaintPathLayerImage(striped, scene, path, view, never));
    // Alike but for the rounding of antialiased edges, which differs by a
    // few levels between a clipped and an unclipped painter.
    int apart = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const QColor a = whole.pixelColor(x, y), b = striped.pixelColor(x, y);
            const int most = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                       std::abs(a.blue() - b.blue())});
            apart += most > 8;
        }
    EXPECT_LT(apart, whole.width() * whole.height() / 1000);
}

TEST(PathLayerImage, StopsWhenAsked) {
    const preview::PreviewScene scene = Scene();
    const preview::PreviewView view = Fitted(scene);
    const preview::SimplifiedPath path(scene.Moves, view.MillimetresPerPixel(), 1.0);
    QImage image(400, 300, QImage::Format_RGB32);
    const std::atomic<bool> stop = true;
    EXPECT_FALSE(preview::PaintPathLayerImage(image, scene, path, view, stop));
}

} // namespace
