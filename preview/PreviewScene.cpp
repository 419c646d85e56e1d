/*
 * Turns a job's NC text and settings into the geometry the preview draws. BuildPreviewScene lets
 * the analyzer report motions to a ToolPath, takes over the moves, and then adds ring, extents,
 * probe points and plate. The ring is settled before the extents, because AddExtents looks at it
 * to choose between angles and flat coordinates. Problems in reading become the scene's note, and
 * whatever was gathered is still shown.
 */
#include "preview/PreviewScene.h"

#include "job/MeasurementCommands.h"
#include "job/SetupBox.h"
#include "nc/NcAnalyzer.h"
#include "nc/NcModalState.h"
#include "preview/PlateSize.h"

#include <cmath>
#include <new>

namespace preview {

namespace {

// The centres are converted along with the end points, since an arc left with a flat centre would
// no longer fit its ends.
void UnwrapMoves(std::vector<PathMove>& moves, const RingUnwrap& ring) {
    // Mirroring both axes is a half turn, so arcs keep their direction.
    for (PathMove& m : moves) {
        m.StartX = ring.Angle(m.StartX);
        m.EndX = ring.Angle(m.EndX);
        m.CentreX = ring.Angle(m.CentreX);
        m.StartY = ring.Axis(m.StartY);
        m.EndY = ring.Axis(m.EndY);
        m.CentreY = ring.Axis(m.CentreY);
    }
}

void AddExtents(PreviewScene& scene, const nc::NcExtents& e, double pathScale) {
    const double left = e.MinX / pathScale, right = e.MaxX / pathScale;
    const double bottom = e.MinY / pathScale, top = e.MaxY / pathScale;
    scene.HasExtents = true;
    // Taken from the raw extents, not from the picture's box, so the size stays in millimetres
    // when x becomes an angle. The subtraction is done in double to avoid overflow.
    scene.ExtentsWidth = (static_cast<double>(e.MaxX) - e.MinX) * job::kMillimetresPerUnit;
    scene.ExtentsHeight = (static_cast<double>(e.MaxY) - e.MinY) * job::kMillimetresPerUnit;
    if (scene.Ring) {
        // Unwrapping can swap left with right and bottom with top; adding the corners one by one
        // gives a proper box either way.
        scene.Extents.Add(scene.Ring->Angle(left), scene.Ring->Axis(bottom));
        scene.Extents.Add(scene.Ring->Angle(right), scene.Ring->Axis(top));
    } else {
        scene.Extents = Box::Of(left, bottom, right, top);
    }
}

void AddProbePoints(PreviewScene& scene, const job::JobSettings& settings, const nc::NcExtents& e,
                    double pathScale) {
    const std::optional<job::SetupBox> box = job::SetupBoxOf(e);
    if (!box)
        return;
    for (const job::MeasurementCommand& command :
         job::MeasurementCommands(settings.MeasureIndex, *box))
        for (const job::ProbePoint& p : command.Points)
            scene.ProbePoints.push_back({p.X / pathScale, p.Y / pathScale});
}

} // namespace

Box PreviewScene::Bounds() const {
    Box b;
    for (const PathMove& m : Moves)
        AddMoveBounds(b, m, XScale());
    if (HasExtents)
        b.Add(Extents);
    if (Plate)
        b.Add(*Plate);
    for (const Point& p : ProbePoints)
        b.Add(p.X, p.Y);
    // A ring shows its full turn even when the text covers less: moves from 30 to 120 degrees
    // still give 0 to 360. The existing bottom is reused so that the height does not grow, which
    // needs a box that is not empty.
    if (Ring && !b.Empty()) {
        b.Add(0.0, b.Bottom);
        b.Add(360.0, b.Bottom);
    }
    return b;
}

PreviewScene BuildPreviewScene(const job::JobSettings& settings, std::string_view ncText,
                               std::string_view sizeField, std::int32_t firstLine) {
    PreviewScene scene;
    // The picture must not change what the next job is read with.
    const nc::NcModal saved = nc::NcModalState();
    // Declared outside the try, so that moves received before memory ran out are kept. The point
    // count then stays 0 and no extents are drawn.
    ToolPath path;
    nc::NcExtents extents{};
    std::int32_t points = 0;
    double pathScale = 50.0;
    try {
        nc::NcAnalyzer analyzer;
        // The listener and the first line number must be set before LoadText, which does the
        // reading.
        analyzer.SetMotionListener(&path);
        analyzer.SetFirstLine(firstLine);
        analyzer.LoadText(ncText.data(), ncText.size());
        if (analyzer.Fault().Found)
            scene.Note = analyzer.Fault().Message;
        extents = analyzer.GetExtents();
        points = analyzer.PointCount();
        pathScale = analyzer.PathScale();
    } catch (const std::bad_alloc&) {
        scene.Note = "There is not enough memory to show the tool path.";
    }
    // Placed after the catch, so the state is also put back when memory ran out.
    nc::NcModalState() = saved;
    scene.Moves = std::move(path.Moves);
    scene.Moves.shrink_to_fit(); // kept while the picture is open: no spare room

    const job::RingRewrite rewrite = job::RingRewriteFor(settings);
    if (rewrite.Applies) {
        // The circumference is a divisor when widths become angles, so zero, negative and infinite
        // values are turned away here.
        if (rewrite.Circumference > 0.0 && std::isfinite(rewrite.Circumference)) {
            scene.Ring = RingUnwrapOf(rewrite, extents, pathScale);
            UnwrapMoves(scene.Moves, *scene.Ring);
        } else if (scene.Note.empty()) {
            scene.Note = "The ring has no size: the layout is shown flat.";
        }
    }
    // The prologue's extents need two points (the first never counts).
    if (points >= 2) {
        AddExtents(scene, extents, pathScale);
        // Tests the rewrite, not the ring, so a ring job shown flat gets no probe points either.
        if (!rewrite.Applies)
            AddProbePoints(scene, settings, extents, pathScale);
    }
    // A plate has its corner at the origin: "60x20" spans 0 to 60 and 0 to 20. An unwrapped ring
    // has angles across, where a plate in millimetres would not fit.
    if (!scene.Ring)
        if (auto plate = ParsePlateSize(sizeField))
            scene.Plate = Box::Of(0.0, 0.0, plate->Width, plate->Height);
    return scene;
}

} // namespace preview
