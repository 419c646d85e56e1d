#pragma once

#include "preview/JobCheck.h"
#include "preview/PreviewScene.h"
#include "preview/PreviewView.h"
#include "preview/SimplifiedPath.h"

#include <atomic>

class QImage;

namespace preview {

// Paints the path layer (PaintPathLayer) of view into image, whose size is
// the view's times the image's device pixel ratio, in horizontal stripes on
// several threads at once: each stripe draws only the pixels it holds, so a
// job of long crossing moves is drawn in a fraction of the time one painter
// takes; with check, its findings' red parts too. Returns false when stop was raised before the
// picture was whole (the image is then partly drawn). Any thread; needs a QGuiApplication.
bool PaintPathLayerImage(QImage& image, const PreviewScene& scene, const SimplifiedPath& path,
                         const PreviewView& view, const std::atomic<bool>& stop,
                         const JobCheck* check = nullptr);

} // namespace preview
