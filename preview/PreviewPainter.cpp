/*
 * Draws a scene in two layers with helpers that turn picture coordinates into view pixels through
 * Px. PaintPathLayer fills the paper and draws the slow part, which a stop flag can interrupt;
 * PaintOverlay and PaintFindings then draw on top without clearing, so they must come after it.
 * PaintPreview runs the path layer and the overlay in that order. The public painting functions
 * save and restore the painter around their work, so the helpers are free to change pens, fonts
 * and brushes.
 */
#include "preview/PreviewPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace preview {

namespace {

const QColor kPaper(255, 255, 255);
const QColor kPlateFill(236, 236, 228);
const QColor kPlateEdge(150, 150, 140);
const QColor kRingSeam(120, 120, 160);
const QColor kExtents(30, 110, 200);
const QColor kRapid(200, 80, 60);
const QColor kCut(20, 30, 60);
const QColor kHighlight(255, 140, 0);
const QColor kHover(90, 170, 255);
const QColor kProbe(200, 0, 120);
const QColor kNote(160, 40, 0);
const QColor kFinding(230, 0, 0);
// Alpha 60 of 255 is about a quarter opaque, so the path stays visible under the band.
const QColor kOverlap(230, 0, 0, 60);

QPointF Px(const PreviewView& view, double x, double y) {
    const Point p = view.ToPixel(x, y);
    return {p.X, p.Y};
}

// Normalized because a flipped axis would otherwise give a negative width or height, which breaks
// tests such as isEmpty.
QRectF PxRect(const PreviewView& view, const Box& b) {
    return QRectF(Px(view, b.Left, b.Top), Px(view, b.Right, b.Bottom)).normalized();
}

// Up to four significant digits, "40", "12.5", "0.02", whatever the locale.
std::string Short(double v) { return QString::number(v, 'g', 4).toStdString(); }

// Sized in pixels, not points, so the label's size does not depend on the device's resolution.
QFont LabelFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return font;
}

void DrawPlate(QPainter& p, const PreviewScene& scene, const PreviewView& view) {
    if (!scene.Plate)
        return;
    p.setPen(QPen(kPlateEdge, 1.0));
    p.setBrush(kPlateFill);
    p.drawRect(PxRect(view, *scene.Plate));
    // Without this, the extents rectangle drawn later would be filled with the plate's colour.
    p.setBrush(Qt::NoBrush);
}

// Across a ring, picture x is the angle in degrees, so the guide lines stand at 0, 90, 180, 270
// and 360 over the full height of the view.
void DrawRing(QPainter& p, const PreviewScene& scene, const PreviewView& view) {
    if (!scene.Ring)
        return;
    const Box visible = view.Visible();
    QPen seam(kRingSeam, 1.0, Qt::DotLine);
    p.setFont(LabelFont());
    for (int degrees = 0; degrees <= 360; degrees += 90) {
        const double x = Px(view, degrees, 0).x();
        // 0 and 360 are the same place on the ring, the seam, and get a solid line; the angles
        // between are dotted.
        seam.setStyle(degrees % 360 == 0 ? Qt::SolidLine : Qt::DotLine);
        p.setPen(seam);
        p.drawLine(QPointF(x, 0), QPointF(x, view.Height()));
        if (degrees >= visible.Left - 1 && degrees <= visible.Right + 1)
            p.drawText(QPointF(x + 3, view.Height() - 6), QString::number(degrees) + QChar(0xB0));
    }
}

void DrawExtents(QPainter& p, const PreviewScene& scene, const PreviewView& view) {
    if (!scene.HasExtents)
        return;
    const QRectF r = PxRect(view, scene.Extents);
    p.setPen(QPen(kExtents, 1.0, Qt::DashLine));
    p.drawRect(r);
    p.setFont(LabelFont());
    const QString label = QString::fromStdString(ExtentsLabel(scene));
    const QFontMetricsF metrics(p.font());
    // Centres the label on the rectangle but keeps it 2 pixels inside the view. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp does not allow: in
    // a 200-pixel view a 60-pixel label may start from 2 to 138, and a 250-pixel one starts at 2.
    double x = std::clamp(r.center().x() - metrics.horizontalAdvance(label) / 2, 2.0,
                          std::max(2.0, view.Width() - metrics.horizontalAdvance(label) - 2));
    // The baseline sits 4 pixels above the rectangle, or lower when the text would leave the top
    // of the view.
    double y = std::max(r.top() - 4, metrics.ascent() + 2);
    p.setPen(kExtents);
    p.drawText(QPointF(x, y), label);
}

// The box of the picture a painter can reach: the view, or the band its
// clip holds (a stripe of a larger image, a side outside the plate), with a
// margin of two pixels.
Box Reachable(const QPainter& p, const PreviewView& view) {
    // With no clip, or an empty one, the whole view counts as reachable.
    const QRectF clip = p.hasClipping() ? p.clipBoundingRect() : QRectF();
    if (clip.isEmpty())
        return view.Visible();
    // Two opposite corners are enough, as Add grows the box whichever of them is the upper or the
    // left one.
    const Point a = view.ToPicture(clip.left() - 2, clip.top() - 2);
    const Point b = view.ToPicture(clip.right() + 2, clip.bottom() + 2);
    Box band;
    band.Add(a.X, a.Y);
    band.Add(b.X, b.Y);
    return band;
}

// The vertices of one run of path in pixels of the view, into points.
void RunPixels(const SimplifiedPath& path, const SimplifiedPath::Run& run, const PreviewView& view,
               std::vector<QPointF>& points) {
    const auto& vertices = path.Vertices();
    points.clear();
    for (std::uint32_t i = run.Begin; i < run.End; ++i)
        points.push_back(Px(view, vertices[i].X, vertices[i].Y));
}

// Cuts with a one-pixel cosmetic pen and rapids with its cheap dash: the
// raster engine draws these line by line, so that the cost grows with the
// pixels a move covers, never with the area its polyline's joins span.
// Returns false when stop was raised before the path was whole.
bool DrawPath(QPainter& p, const SimplifiedPath& path, const PreviewView& view,
              const std::atomic<bool>* stop) {
    const Box visible = Reachable(p, view);
    QPen rapid(kRapid, 1.0, Qt::DashLine);
    rapid.setCosmetic(true);
    QPen cut(kCut, 1.0, Qt::SolidLine);
    cut.setCosmetic(true);
    // One buffer serves the whole loop: RunPixels clears it and refills it for the next run.
    std::vector<QPointF> points;
    for (const SimplifiedPath::Run& run : path.Runs()) {
        // Relaxed order is enough, since the flag carries no other data with it.
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        if (!run.Bounds.Intersects(visible) || run.End - run.Begin < 2)
            continue;
        RunPixels(path, run, view, points);
        p.setPen(run.Rapid ? rapid : cut);
        p.drawPolyline(points.data(), static_cast<int>(points.size()));
    }
    return true;
}

void DrawHighlight(QPainter& p, const PreviewScene& scene, const PreviewView& view,
                   std::int32_t line, const QPen& pen) {
    if (line <= 0)
        return;
    // Moves are in text order, so the moves of one line lie together.
    auto first = std::lower_bound(scene.Moves.begin(), scene.Moves.end(), line,
                                  [](const PathMove& m, std::int32_t l) { return m.Line < l; });
    std::vector<PathMove> moves;
    for (auto it = first; it != scene.Moves.end() && it->Line == line; ++it)
        moves.push_back(*it);
    if (moves.empty())
        return;
    // Simplified again from this line's moves alone, to half a pixel, because the thick pen shows
    // coarse corners more than the thin path does.
    SimplifiedPath fine(moves, view.MillimetresPerPixel() / 2, scene.XScale());
    p.setPen(pen);
    const auto& vertices = fine.Vertices();
    for (const SimplifiedPath::Run& run : fine.Runs()) {
        QPainterPath outline(Px(view, vertices[run.Begin].X, vertices[run.Begin].Y));
        for (std::uint32_t i = run.Begin + 1; i < run.End; ++i)
            outline.lineTo(Px(view, vertices[i].X, vertices[i].Y));
        // A run of one vertex has no length to stroke; drawn as a point with the round-capped pen
        // it shows as a dot.
        if (run.End - run.Begin < 2)
            p.drawPoint(outline.currentPosition());
        else
            p.drawPath(outline);
    }
}

// Offsets are added after the conversion to pixels, so the marks keep their size at any zoom.
void DrawProbes(QPainter& p, const PreviewScene& scene, const PreviewView& view) {
    p.setPen(QPen(kProbe, 1.5));
    for (const Point& probe : scene.ProbePoints) {
        const QPointF c = Px(view, probe.X, probe.Y);
        p.drawEllipse(c, 4.0, 4.0);
        p.drawLine(c - QPointF(6, 0), c + QPointF(6, 0));
        p.drawLine(c - QPointF(0, 6), c + QPointF(0, 6));
    }
}

void DrawNote(QPainter& p, const PreviewScene& scene, const PreviewView& view) {
    if (scene.Note.empty())
        return;
    p.setFont(LabelFont());
    p.setPen(kNote);
    p.drawText(QRectF(4, 4, view.Width() - 8, view.Height() / 2),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(scene.Note));
}

// One side of a box, outside it: the band of the view beyond the box's
// edge, in pixels of the view.
QRectF Beyond(const PreviewView& view, const Box& inside, PlateSide side) {
    // The min and max below make the band empty when the box's edge lies past the view. In a view
    // 800 wide, a right edge at 700 gives the band 700 to 800, while one at 900 gives 900 to 900,
    // and DrawOutside then returns at once.
    const QRectF r = PxRect(view, inside);
    const double w = view.Width(), h = view.Height();
    switch (side) {
    case PlateSide::Right:
        return QRectF(QPointF(r.right(), 0), QPointF(std::max(w, r.right()), h));
    case PlateSide::Left:
        return QRectF(QPointF(std::min(0.0, r.left()), 0), QPointF(r.left(), h));
    // Pixel rows grow downwards, so the side above the box runs from row 0 to its top edge.
    case PlateSide::Top:
        return QRectF(QPointF(0, std::min(0.0, r.top())), QPointF(w, r.top()));
    case PlateSide::Bottom:
        return QRectF(QPointF(0, r.bottom()), QPointF(w, std::max(h, r.bottom())));
    }
    return {};
}

// Draws, in red, the runs of path that hold a move of finding (moves in
// order) where they lie in band: the rest of such a run is inside, as its
// moves are not findings. A rectangular clip and the path layer's pen keep
// this as cheap as the path itself. False when stop was raised.
bool DrawOutside(QPainter& p, const SimplifiedPath& path, const CheckFinding& finding,
                 const QRectF& band, const PreviewView& view, const std::atomic<bool>* stop) {
    if (finding.Moves.empty() || band.isEmpty())
        return true;
    p.save();
    // Intersecting keeps a clip already set by the caller, such as that of an image stripe, in
    // force.
    p.setClipRect(band, Qt::IntersectClip);
    const Box visible = Reachable(p, view);
    // Two one-pixel lines half a pixel apart: as bold as a two-pixel pen,
    // on the raster engine's fast path for thin cosmetic pens.
    QPen pen(kFinding, 1.0);
    pen.setCosmetic(true);
    p.setPen(pen);
    // Both transforms are taken once and set as absolute values below, so the half-pixel shifts do
    // not add up from run to run.
    const QTransform transform = p.transform();
    const QTransform shifted = QTransform(transform).translate(0.5, 0.5);
    const auto& moves = finding.Moves;
    std::vector<QPointF> points;
    bool whole = true;
    for (const SimplifiedPath::Run& run : path.Runs()) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            whole = false;
            // Leaves the loop instead of returning, so that the painter is still restored.
            break;
        }
        if (!run.Bounds.Intersects(visible) || run.End - run.Begin < 2)
            continue;
        // Finds the first listed move at or after the run's start; the run holds one if that is
        // not past its end. For moves 5, 14 and 30, the run 10 to 20 finds 14 and is drawn, while
        // the run 15 to 25 finds 30 and is skipped. The list must be sorted.
        const auto it = std::lower_bound(moves.begin(), moves.end(), std::size_t{run.FirstMove});
        if (it == moves.end() || *it > run.LastMove)
            continue;
        RunPixels(path, run, view, points);
        for (const QTransform* t : {&transform, &shifted}) {
            p.setTransform(*t);
            p.drawPolyline(points.data(), static_cast<int>(points.size()));
        }
    }
    p.restore();
    return whole;
}

// The parts of the path outside the plate, or beyond one turn, in red.
bool DrawOutsideParts(QPainter& p, const PreviewScene& scene, const SimplifiedPath& path,
                      const JobCheck& check, const PreviewView& view,
                      const std::atomic<bool>* stop) {
    bool whole = true;
    for (const CheckFinding& finding : check.Findings) {
        if (finding.Kind == CheckKind::OffPlate && scene.Plate) {
            Box inside = *scene.Plate;
            // Widens the plate by the tolerance on its four sides, so that path lying within it is
            // not painted red.
            inside.Add(inside.Left - kCheckTolerance, inside.Bottom - kCheckTolerance);
            inside.Add(inside.Right + kCheckTolerance, inside.Top + kCheckTolerance);
            // The call stands before the && so that it runs even when an earlier one was stopped,
            // and a false result is kept.
            whole = DrawOutside(p, path, finding, Beyond(view, inside, finding.Side), view, stop) &&
                    whole;
        } else if (finding.Kind == CheckKind::BeyondOneTurn) {
            // The box has no height because just its left and right edges are used: the bands
            // start one full turn either way from angle 0.
            const Box turn = Box::Of(-360.0, 0.0, 360.0, 0.0);
            for (PlateSide side : {PlateSide::Left, PlateSide::Right})
                whole =
                    DrawOutside(p, path, finding, Beyond(view, turn, side), view, stop) && whole;
        }
    }
    return whole;
}

void DrawOverlap(QPainter& p, const Span& span, const PreviewView& view) {
    const double from = Px(view, span.From, 0).x(), to = Px(view, span.To, 0).x();
    // The span's ends may come in either order on screen, so they are sorted to give the rectangle
    // a positive width.
    p.fillRect(QRectF(QPointF(std::min(from, to), 0), QPointF(std::max(from, to), view.Height())),
               kOverlap);
    p.setPen(QPen(kFinding, 1.0, Qt::DashLine));
    p.drawLine(QPointF(from, 0), QPointF(from, view.Height()));
    p.drawLine(QPointF(to, 0), QPointF(to, view.Height()));
}

// Slightly larger and thicker than the marks of DrawProbes, so the red stands out when painted
// over them.
void DrawProbesOff(QPainter& p, const std::vector<Point>& points, const PreviewView& view) {
    p.setPen(QPen(kFinding, 2.5));
    for (const Point& probe : points) {
        const QPointF c = Px(view, probe.X, probe.Y);
        p.drawEllipse(c, 5.0, 5.0);
        p.drawLine(c - QPointF(7, 0), c + QPointF(7, 0));
        p.drawLine(c - QPointF(0, 7), c + QPointF(0, 7));
    }
}

} // namespace

void PaintFindings(QPainter& painter, const JobCheck& check, const PreviewView& view) {
    if (check.Passed())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const CheckFinding& finding : check.Findings) {
        if (finding.Overlap)
            DrawOverlap(painter, *finding.Overlap, view);
        DrawProbesOff(painter, finding.Points, view);
    }
    painter.restore();
}

PreviewColours Colours() {
    // The values fill the struct by position. They share one type, so the compiler would not
    // notice two swapped colours; keep this order equal to that of the members.
    return {kCut, kRapid, kExtents, kPlateFill, kPlateEdge, kProbe, kHighlight, kFinding, kOverlap};
}

std::string ExtentsLabel(const PreviewScene& scene) {
    const std::string times = " \u00D7 ";
    if (scene.Ring) {
        // The width is in millimetres even for a ring, so its share of the circumference gives the
        // angle: 40 mm on a ring of 80 mm is 180 degrees.
        const double degrees = scene.ExtentsWidth / scene.Ring->Circumference * 360;
        return Short(scene.ExtentsWidth) + " mm (" + Short(degrees) + "\u00B0)" + times +
               Short(scene.ExtentsHeight) + " mm";
    }
    return Short(scene.ExtentsWidth) + times + Short(scene.ExtentsHeight) + " mm";
}

bool PaintPathLayer(QPainter& painter, const PreviewScene& scene, const SimplifiedPath& path,
                    const PreviewView& view, const std::atomic<bool>* stop, const JobCheck* check) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The paper goes first as it covers what was there; the path comes after plate, seams and
    // extents so that they do not hide it.
    painter.fillRect(QRectF(0, 0, view.Width(), view.Height()), kPaper);
    DrawPlate(painter, scene, view);
    DrawRing(painter, scene, view);
    DrawExtents(painter, scene, view);
    // The red parts are drawn over the path, so they wait until it is whole; a stopped path skips
    // them.
    bool whole = DrawPath(painter, path, view, stop);
    if (whole && check)
        whole = DrawOutsideParts(painter, scene, path, *check, view, stop);
    painter.restore();
    return whole;
}

void PaintOverlay(QPainter& painter, const PreviewScene& scene, const PreviewView& view,
                  std::int32_t highlightLine, std::int32_t hoverLine) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // When both are the same line the highlight alone is drawn. Otherwise it follows the hover, so
    // it stays on top where the two cross.
    if (hoverLine != highlightLine)
        DrawHighlight(painter, scene, view, hoverLine,
                      QPen(kHover, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    DrawHighlight(painter, scene, view, highlightLine,
                  QPen(kHighlight, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    DrawProbes(painter, scene, view);
    DrawNote(painter, scene, view);
    painter.restore();
}

void PaintPreview(QPainter& painter, const PreviewScene& scene, const SimplifiedPath& path,
                  const PreviewView& view, std::int32_t highlightLine) {
    // Without a stop flag the layer cannot end early, so its result needs no check.
    PaintPathLayer(painter, scene, path, view, nullptr);
    PaintOverlay(painter, scene, view, highlightLine);
}

} // namespace preview
