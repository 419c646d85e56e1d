#pragma once

#include "preview/JobCheck.h"
#include "preview/PreviewScene.h"
#include "preview/PreviewView.h"
#include "preview/SimplifiedPath.h"

#include <QColor>

#include <atomic>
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

// The part of the picture that only changes with the view: the paper, the
// plate, the ring's seams, the extents and the path; with check, the parts
// of the path outside the plate (of the runs that hold a move of an
// off-plate finding) or beyond one turn around a ring drawn again in red,
// clipped to the sides found, so that they cost no more than the path. Stops
// early, returning false, once stop is raised (checked between runs of the
// path). Only what lies in the painter's clip is drawn when it has one.
bool PaintPathLayer(QPainter& painter, const PreviewScene& scene, const SimplifiedPath& path,
                    const PreviewView& view, const std::atomic<bool>* stop = nullptr,
                    const JobCheck* check = nullptr);
// What is drawn on top of the path layer: the moves of the line under the
// mouse (hoverLine) and of the highlighted line, the probe points and the
// scene's note. Line 0 is none.
void PaintOverlay(QPainter& painter, const PreviewScene& scene, const PreviewView& view,
                  std::int32_t highlightLine = 0, std::int32_t hoverLine = 0);

// What the check found that is drawn on top of the path layer (which has the
// path's red parts): the probe points off the plate in red and a translucent
// red band over the angles where a ring's text overlaps itself. Cheap
// whatever the job.
void PaintFindings(QPainter& painter, const JobCheck& check, const PreviewView& view);

// The colours of the picture, for its legend.
struct PreviewColours {
    QColor Cut, Rapid, Extents, PlateFill, PlateEdge, Probe, Highlight, Finding, Overlap;
};
PreviewColours Colours();

// The extents' size as the picture labels it: "40 x 10 mm", and around a
// ring "40 mm (52.4°) x 10 mm", with the multiplication sign (UTF-8).
std::string ExtentsLabel(const PreviewScene& scene);

} // namespace preview
