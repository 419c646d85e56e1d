#pragma once

#include "job/JobSettings.h"
#include "preview/Box.h"
#include "preview/RingUnwrap.h"
#include "preview/ToolPath.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace preview {

// Everything the tool-path picture of one job shows, in picture units
// (millimetres; for a ring job X in degrees around the ring).
struct PreviewScene {
    std::vector<PathMove> Moves;
    // The extents rectangle of the job's prologue, and its size in mm.
    bool HasExtents = false;
    Box Extents;
    double ExtentsWidth = 0.0;  // mm across the layout (around the ring)
    double ExtentsHeight = 0.0; // mm
    // The plate, from the size field, with its corner at the origin.
    std::optional<Box> Plate;
    // Where the machine probes the surface for the measurement of the job.
    std::vector<Point> ProbePoints;
    // Set for a job on the rotary or the inside vise with a ring size.
    std::optional<RingUnwrap> Ring;
    // Why the picture may be incomplete or differ from the job; "" if not.
    std::string Note;

    // Millimetres per picture unit across: 1, or the ring's mm per degree.
    double XScale() const { return Ring ? Ring->MillimetresPerDegree() : 1.0; }
    // Everything drawn, for fitting the view.
    Box Bounds() const;
};

// Interprets ncText as the job would be built with settings (from the
// process-wide modal state as it is, which is left unchanged) and gathers the
// picture. sizeField is the job's first field. firstLine numbers the text's
// first line.
PreviewScene BuildPreviewScene(const job::JobSettings& settings, std::string_view ncText,
                               std::string_view sizeField, std::int32_t firstLine = 1);

} // namespace preview
