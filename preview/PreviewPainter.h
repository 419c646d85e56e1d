#pragma once

#include "preview/PreviewScene.h"
#include "preview/PreviewView.h"
#include "preview/SimplifiedPath.h"

#include <cstdint>

class QPainter;

namespace preview {

// Draws a job's picture with QPainter (on a widget, an image or an SVG):
// the plate, the unwrapped ring's seams and angles, the extents rectangle
// with its size, rapid moves thin and dashed, cutting moves solid, the
// moves of one line highlighted, the probe points, and the scene's note.
// path must be simplified for about one pixel of view.
void PaintPreview(QPainter& painter, const PreviewScene& scene, const SimplifiedPath& path,
                  const PreviewView& view, std::int32_t highlightLine = 0);

// The extents' size as the picture labels it: "40 x 10 mm", and around a
// ring "40 mm (52.4°) x 10 mm", with the multiplication sign (UTF-8).
std::string ExtentsLabel(const PreviewScene& scene);

} // namespace preview
