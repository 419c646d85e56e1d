/*
 * Reduces a list of moves to polylines for drawing at one scale, and measures the distance from a
 * point to a single move. The constructor walks the moves once, opening a run, feeding it line
 * ends or flattened arc points, and closing it when the next move cannot join it. Distances are
 * compared in millimetres, while vertices and bounds are stored in picture units, so X is
 * multiplied by the scale on the way in and divided on the way out.
 */
#include "preview/SimplifiedPath.h"

#include "preview/ArcSweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace preview {

namespace {

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    // A zero-length segment has no direction, so t = 0 measures to its start point. Clamping keeps
    // the nearest point between the ends.
    double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The arc's points in millimetres, its start excluded and its end included,
// with chords that stray less than tolerance / 2 from it.
template <class Emit>
void FlattenArc(const PathMove& m, double xScale, double tolerance, Emit emit) {
    const double cx = m.CentreX * xScale, cy = m.CentreY;
    const double sx = m.StartX * xScale - cx, sy = m.StartY - cy;
    const double ex = m.EndX * xScale - cx, ey = m.EndY - cy;
    const double r0 = std::hypot(sx, sy), r1 = std::hypot(ex, ey);
    const double a0 = std::atan2(sy, sx);
    const double sweep = ArcSweep(a0, std::atan2(ey, ex), m.Kind == nc::NcMotionKind::ArcClockwise);
    const double r = std::max(r0, r1);
    int chords = 1;
    if (r > tolerance / 2 && tolerance > 0) {
        // A chord spanning this angle strays tolerance / 2 from the arc at its middle. With r = 10
        // and tolerance 0.2, step is 2 * acos(0.99), about 0.283, so a full circle takes 23
        // chords. The test above keeps the acos argument between 0 and 1; smaller arcs stay one
        // chord.
        const double step = 2 * std::acos(1 - tolerance / (2 * r));
        chords = static_cast<int>(std::ceil(std::abs(sweep) / step));
    } else if (tolerance <= 0) {
        chords = SimplifiedPath::kMaxArcChords;
    }
    chords = std::clamp(chords, 1, SimplifiedPath::kMaxArcChords);
    for (int i = 1; i < chords; ++i) {
        const double t = static_cast<double>(i) / chords;
        const double a = a0 + sweep * t;
        const double radius = r0 + (r1 - r0) * t; // a faulty arc spirals to its end
        emit(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    // The end is emitted from the move itself, not from the angle, so that it matches the next
    // move's start exactly.
    emit(m.EndX * xScale, m.EndY);
}

} // namespace

double DistanceToMove(const PathMove& m, double x, double y, double xScale) {
    const double px = x * xScale;
    if (!m.IsArc())
        return SegmentDistance(px, y, m.StartX * xScale, m.StartY, m.EndX * xScale, m.EndY);
    // Starting from the distance to the start point gives a valid result before the first chord is
    // measured.
    double best = std::hypot(px - m.StartX * xScale, y - m.StartY);
    double ax = m.StartX * xScale, ay = m.StartY;
    FlattenArc(m, xScale, 0.01, [&](double bx, double by) {
        best = std::min(best, SegmentDistance(px, y, ax, ay, bx, by));
        ax = bx;
        ay = by;
    });
    return best;
}

SimplifiedPath::SimplifiedPath(const std::vector<PathMove>& moves, double tolerance, double xScale)
    : tolerance_(tolerance), xScale_(xScale > 0 ? xScale : 1.0) {
    bool open = false;
    double endX = 0, endY = 0; // where the last move ended, mm
    for (std::uint32_t i = 0; i < moves.size(); ++i) {
        const PathMove& m = moves[i];
        const double sx = m.StartX * xScale_, sy = m.StartY;
        if (open) {
            const Run& run = runs_.back();
            // Moves are limited as well as vertices, because many tiny moves can merge into almost
            // no vertices. The test falls between moves, so an arc may carry a run past
            // kRunVertices.
            const bool full =
                vertices_.size() - run.Begin >= kRunVertices || i - run.FirstMove >= kRunMoves;
            // Exact comparison works here because both sides are the same kind of product of a
            // stored coordinate and xScale_. A gap therefore starts a new run instead of drawing a
            // line across it.
            if (run.Rapid != m.IsRapid() || full || sx != endX || sy != endY) {
                EndRun(endX, endY);
                open = false;
            }
        }
        if (!open) {
            StartRun(m.IsRapid(), i, sx, sy);
            open = true;
        }
        Run& run = runs_.back();
        run.LastMove = i;
        run.Bounds.Add(m.StartX, m.StartY);
        run.Bounds.Add(m.EndX, m.EndY);
        if (m.IsArc()) {
            AddArc(m);
        } else {
            AddPoint(m.EndX * xScale_, m.EndY);
        }
        endX = m.EndX * xScale_;
        endY = m.EndY;
    }
    if (open)
        EndRun(endX, endY);
    // Kept while the view shows this scale: no spare room.
    vertices_.shrink_to_fit();
    runs_.shrink_to_fit();
}

void SimplifiedPath::StartRun(bool rapid, std::uint32_t move, double x, double y) {
    Run run;
    run.Rapid = rapid;
    run.Begin = static_cast<std::uint32_t>(vertices_.size());
    run.FirstMove = run.LastMove = move;
    runs_.push_back(run);
    AddVertex(x, y);
    // Kept in double precision millimetres, so merging does not depend on the rounding of the
    // stored float vertex.
    lastKept_ = {x, y};
}

void SimplifiedPath::AddVertex(double x, double y) {
    vertices_.push_back({static_cast<float>(x / xScale_), static_cast<float>(y)});
}

void SimplifiedPath::AddPoint(double x, double y) {
    // Measured from the last kept vertex, not the last point, so a series of tiny steps still
    // yields a vertex once it has moved tolerance_ away.
    if (std::hypot(x - lastKept_.X, y - lastKept_.Y) < tolerance_)
        return;
    AddVertex(x, y);
    lastKept_ = {x, y};
}

void SimplifiedPath::AddArc(const PathMove& m) {
    Run& run = runs_.back();
    FlattenArc(m, xScale_, tolerance_, [&](double x, double y) {
        // An arc can bulge beyond its two ends, so its points widen the box even when AddPoint
        // drops them.
        run.Bounds.Add(x / xScale_, y);
        AddPoint(x, y);
    });
}

void SimplifiedPath::EndRun(double x, double y) {
    // The run ends exactly where its last move does, however short the step.
    if (lastKept_.X != x || lastKept_.Y != y)
        AddVertex(x, y);
    Run& run = runs_.back();
    run.End = static_cast<std::uint32_t>(vertices_.size());
}

} // namespace preview
