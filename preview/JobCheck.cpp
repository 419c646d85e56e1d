// The check of a job against its plate or its ring, before it is sent.
#include "preview/JobCheck.h"

#include "preview/ArcSweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>

namespace preview {

namespace {

std::string Format(const char* format, double a, double b = 0.0, double c = 0.0, double d = 0.0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// The smallest box around a move in millimetres (xScale mm per picture
// unit across): its ends and, for an arc, the points of its circle at 0, 90,
// 180 and 270 degrees that its sweep passes.
Box MoveBox(const PathMove& m, double xScale) {
    Box box;
    box.Add(m.StartX * xScale, m.StartY);
    box.Add(m.EndX * xScale, m.EndY);
    if (!m.IsArc())
        return box;
    const double cx = m.CentreX * xScale, cy = m.CentreY;
    const double sx = m.StartX * xScale - cx, sy = m.StartY - cy;
    const double ex = m.EndX * xScale - cx, ey = m.EndY - cy;
    // A faulty arc spirals to its end: its larger radius bounds it.
    const double r = std::max(std::hypot(sx, sy), std::hypot(ex, ey));
    const double a0 = std::atan2(sy, sx);
    const double sweep = ArcSweep(a0, std::atan2(ey, ex), m.Kind == nc::NcMotionKind::ArcClockwise);
    const double from = std::min(a0, a0 + sweep), to = std::max(a0, a0 + sweep);
    const double quarter = std::numbers::pi / 2;
    for (double k = std::ceil(from / quarter); k * quarter <= to; k += 1.0)
        box.Add(cx + r * std::cos(k * quarter), cy + r * std::sin(k * quarter));
    return box;
}

// How far a box reaches beyond the plate on one side (positive: beyond).
double Beyond(const Box& box, const Box& plate, PlateSide side) {
    switch (side) {
    case PlateSide::Right:
        return box.Right - plate.Right;
    case PlateSide::Top:
        return box.Top - plate.Top;
    case PlateSide::Left:
        return plate.Left - box.Left;
    case PlateSide::Bottom:
        return plate.Bottom - box.Bottom;
    }
    return 0.0;
}

std::string OffPlateSentence(PlateSide side, double reach, const Box& plate) {
    switch (side) {
    case PlateSide::Right:
        return Format("The job reaches X = %.1f mm; the plate is %g mm wide.", reach, plate.Right);
    case PlateSide::Top:
        return Format("The job reaches Y = %.1f mm; the plate is %g mm high.", reach, plate.Top);
    case PlateSide::Left:
        return Format("The job reaches X = %.1f mm; the plate begins at X = 0.", reach);
    case PlateSide::Bottom:
        return Format("The job reaches Y = %.1f mm; the plate begins at Y = 0.", reach);
    }
    return {};
}

// The moves that cross each side of the plate, each move's box found once:
// one finding per side crossed, in the order Right, Top, Left, Bottom.
void CheckSides(const PreviewScene& scene, const Box& plate, JobCheck& check) {
    constexpr PlateSide kSides[] = {PlateSide::Right, PlateSide::Top, PlateSide::Left,
                                    PlateSide::Bottom};
    CheckFinding findings[std::size(kSides)];
    double farthest[std::size(kSides)] = {};
    for (std::size_t i = 0; i < scene.Moves.size(); ++i) {
        const Box box = MoveBox(scene.Moves[i], 1.0);
        for (std::size_t s = 0; s < std::size(kSides); ++s) {
            const double beyond = Beyond(box, plate, kSides[s]);
            if (beyond > kCheckTolerance) {
                findings[s].Moves.push_back(i);
                farthest[s] = std::max(farthest[s], beyond);
            }
        }
    }
    for (std::size_t s = 0; s < std::size(kSides); ++s) {
        CheckFinding& finding = findings[s];
        if (finding.Moves.empty())
            continue;
        const PlateSide side = kSides[s];
        finding.Kind = CheckKind::OffPlate;
        finding.Side = side;
        const double edge = side == PlateSide::Right  ? plate.Right
                            : side == PlateSide::Top  ? plate.Top
                            : side == PlateSide::Left ? plate.Left
                                                      : plate.Bottom;
        const double sign = side == PlateSide::Right || side == PlateSide::Top ? 1.0 : -1.0;
        finding.Sentence = OffPlateSentence(side, edge + sign * farthest[s], plate);
        check.Findings.push_back(std::move(finding));
    }
}

bool OnPlate(const Point& p, const Box& plate) {
    return p.X >= plate.Left - kCheckTolerance && p.X <= plate.Right + kCheckTolerance &&
           p.Y >= plate.Bottom - kCheckTolerance && p.Y <= plate.Top + kCheckTolerance;
}

void CheckProbePoints(const PreviewScene& scene, const Box& plate, JobCheck& check) {
    CheckFinding finding;
    finding.Kind = CheckKind::ProbeOffPlate;
    for (const Point& p : scene.ProbePoints)
        if (!OnPlate(p, plate))
            finding.Points.push_back(p);
    if (finding.Points.empty())
        return;
    const Point& first = finding.Points.front();
    finding.Sentence =
        Format("The surface measurement probes X = %.1f mm, Y = %.1f mm, off the %g x %g mm plate.",
               first.X, first.Y, plate.Right, plate.Top);
    check.Findings.push_back(std::move(finding));
}

void CheckPlate(const PreviewScene& scene, const Box& plate, JobCheck& check) {
    CheckSides(scene, plate, check);
    CheckProbePoints(scene, plate, check);
}

// The text is what the tool cuts: rapids between letters and to the
// machine's home lie over the ring without marking it.
void CheckRingLength(const PreviewScene& scene, const RingUnwrap& ring, JobCheck& check) {
    const double mmPerDegree = ring.MillimetresPerDegree();
    Box text;
    for (const PathMove& m : scene.Moves)
        if (!m.IsRapid())
            text.Add(MoveBox(m, mmPerDegree));
    if (text.Empty())
        return;
    const double length = text.Width();
    if (length <= ring.Circumference + kCheckTolerance)
        return;
    CheckFinding finding;
    finding.Kind = CheckKind::RingOverlap;
    finding.Sentence = Format("The text is %.1f mm long around the ring; the ring is %.1f mm "
                              "around, so its ends overlap.",
                              length, ring.Circumference);
    finding.Overlap = Span{text.Left / mmPerDegree + 360.0, text.Right / mmPerDegree};
    check.Findings.push_back(std::move(finding));
}

// The rewrite writes the angle of every move's end (its start is where the
// previous move ended, or where the machine stood before the job).
void CheckOneTurn(const PreviewScene& scene, const RingUnwrap& ring, JobCheck& check) {
    const double limit = 360.0 + kCheckTolerance / ring.MillimetresPerDegree();
    CheckFinding finding;
    finding.Kind = CheckKind::BeyondOneTurn;
    double farthest = 0.0;
    for (std::size_t i = 0; i < scene.Moves.size(); ++i) {
        const double angle = scene.Moves[i].EndX;
        if (std::abs(angle) > limit) {
            finding.Moves.push_back(i);
            if (std::abs(angle) > std::abs(farthest))
                farthest = angle;
        }
    }
    if (finding.Moves.empty())
        return;
    finding.Sentence =
        Format("The rewrite turns the ring to A = %.1f degrees, beyond one turn.", farthest);
    check.Findings.push_back(std::move(finding));
}

} // namespace

std::vector<std::string> JobCheck::Sentences() const {
    std::vector<std::string> sentences;
    for (const CheckFinding& finding : Findings)
        if (sentences.size() < kCheckSentencesShown)
            sentences.push_back(finding.Sentence);
    return sentences;
}

JobCheck CheckJob(const PreviewScene& scene) {
    JobCheck check;
    if (scene.Ring) {
        check.Checked = true;
        CheckRingLength(scene, *scene.Ring, check);
        CheckOneTurn(scene, *scene.Ring, check);
    } else if (scene.Plate) {
        check.Checked = true;
        CheckPlate(scene, *scene.Plate, check);
    }
    return check;
}

JobCheck CheckJob(const job::JobSettings& settings, std::string_view ncText,
                  std::string_view sizeField, std::int32_t firstLine) {
    return CheckJob(BuildPreviewScene(settings, ncText, sizeField, firstLine));
}

} // namespace preview
