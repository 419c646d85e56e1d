/*
 * Splits an image into horizontal bands and runs PaintPathLayer on them in parallel, one thread
 * per band. The bands write to separate rows of one shared pixel buffer, so they need no lock; the
 * atomic result flag is what they share for writing. The helpers are joined before returning,
 * which keeps the captured locals and the pixels alive while they are in use.
 */
#include "preview/PathLayerImage.h"

#include "preview/PreviewPainter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <thread>
#include <vector>

namespace preview {

namespace {

// Enough stripes to keep a few cores busy, each tall enough to be worth one.
constexpr int kMaxStripes = 8;
constexpr int kMinStripeRows = 48;

int StripeCount(int rows) {
    // hardware_concurrency may return 0 when the count is unknown.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // 100 rows allow 100 / 48 = 2 stripes; 30 rows give 0, which the clamp raises to 1.
    return std::clamp(std::min(cores, rows / kMinStripeRows), 1, kMaxStripes);
}

} // namespace

bool PaintPathLayerImage(QImage& image, const PreviewScene& scene, const SimplifiedPath& path,
                         const PreviewView& view, const std::atomic<bool>& stop,
                         const JobCheck* check) {
    if (image.isNull())
        return true;
    const int rows = image.height();
    const int stripes = StripeCount(rows);
    // Rounded up so that the stripes cover the last rows: 1001 rows in 8 stripes take 126 each,
    // and the last one 119.
    const int step = (rows + stripes - 1) / stripes;
    const double ratio = image.devicePixelRatio();
    uchar* bits = image.bits(); // detached once, before the threads share it
    const qsizetype line = image.bytesPerLine();
    std::atomic<bool> whole = true;
    auto paint = [&](int top) {
        const int height = std::min(step, rows - top);
        // Wraps the rows in place without copying, so it keeps the full image's line length.
        QImage stripe(bits + top * line, image.width(), height, line, image.format());
        stripe.setDevicePixelRatio(ratio);
        QPainter painter(&stripe);
        // Painter coordinates are logical while top counts device rows, hence the division by the
        // ratio.
        painter.translate(0, -top / ratio);
        painter.setClipRect(QRectF(0, top / ratio, view.Width(), height / ratio));
        if (!PaintPathLayer(painter, scene, path, view, &stop, check))
            whole = false;
    };
    std::vector<std::thread> helpers;
    for (int top = step; top < rows; top += step)
        helpers.emplace_back(paint, top);
    // The calling thread paints the first stripe itself, so one helper fewer is started.
    paint(0);
    for (std::thread& helper : helpers)
        helper.join();
    return whole && !stop.load();
}

} // namespace preview
