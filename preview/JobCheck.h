#pragma once

#include "preview/Box.h"
#include "preview/PreviewScene.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace preview {

// What the check before a job is sent finds wrong with it.
enum class CheckKind {
    OffPlate,      // the tool path leaves the plate on one side (Side)
    ProbeOffPlate, // a probe point of the surface measurement lies off the plate
    RingOverlap,   // the text is longer than the ring is around: its ends overlap
    BeyondOneTurn, // an angle of the rotary rewrite lies beyond one turn
};

enum class PlateSide { Right, Top, Left, Bottom };

// A range of the picture's X (degrees around the ring for a ring job).
struct Span {
    double From = 0.0;
    double To = 0.0;
};

// One finding: its sentence for the operator and the geometry that fails, in
// the picture units of the scene it was found in, so the View dialog can
// mark it on the same picture.
struct CheckFinding {
    CheckKind Kind = CheckKind::OffPlate;
    PlateSide Side = PlateSide::Right; // OffPlate only
    // "The job reaches X = 62.0 mm; the plate is 60 mm wide."
    std::string Sentence;
    // OffPlate: the moves (indices into the scene's Moves, in order) that
    // cross that side; BeyondOneTurn: the moves that end beyond one turn.
    std::vector<std::size_t> Moves;
    // ProbeOffPlate: the probe points off the plate.
    std::vector<Point> Points;
    // RingOverlap: where the end of the text lies again over its beginning,
    // from one turn past the text's first angle to its last angle (degrees).
    std::optional<Span> Overlap;
};

// How far a point may lie beyond the plate or the ring before it counts, mm.
inline constexpr double kCheckTolerance = 0.05;
// The question at "7. Transmit" shows at most this many sentences (velmora-job
// lists every finding).
inline constexpr std::size_t kCheckSentencesShown = 3;

// The check of one job against its plate or its ring.
struct JobCheck {
    // False when there was nothing to check against: a flat job whose size
    // field is not WxH, or a ring job without a ring size.
    bool Checked = false;
    std::vector<CheckFinding> Findings; // plate sides, probe points, ring, in that order

    bool Passed() const { return Findings.empty(); }
    // The sentences of the first kCheckSentencesShown findings.
    std::vector<std::string> Sentences() const;
};

// Checks the scene of a job (BuildPreviewScene): a flat job with a plate,
// every point of the tool path (arcs with their bulge) and every probe point
// on 0..W, 0..H; a ring job, the length of its cutting moves around the ring
// at most the circumference and every angle its moves end at within one
// turn either way.
JobCheck CheckJob(const PreviewScene& scene);

// The check of a job as it would be built: BuildPreviewScene then CheckJob.
JobCheck CheckJob(const job::JobSettings& settings, std::string_view ncText,
                  std::string_view sizeField, std::int32_t firstLine = 1);

} // namespace preview
