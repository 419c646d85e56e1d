#pragma once

#include <cstdint>

namespace nc {

// The motion mode of a block. G00 to G03 select Rapid to ArcCounterClockwise,
// which the modal state keeps until another of them; End (M02, M30: the
// program ends, no move) and Dwell (G04) hold for their own block only and
// are never kept. The values of the kept modes are one more than their G
// code, which is how the tools print them.
enum class NcMotionMode : std::uint8_t {
    End = 0,
    Rapid = 1,
    Linear = 2,
    ArcClockwise = 3,
    ArcCounterClockwise = 4,
    Dwell = 5,
};

// The interpreter's modal state. There is one such record for the whole
// process (NcModalState()), shared by every NcAnalyzer: it is not reset when
// an analyzer is made, loaded or destroyed, so each interpretation starts from
// the state the previous one left, as the machine keeps its own modes between
// jobs. User-interface thread only; no lock.
struct NcModal {
    NcMotionMode Mode = NcMotionMode::Linear; // Rapid to ArcCounterClockwise
    double UnitFactor = 1.0; // millimetres per programmed unit: 1.0 (G21) or 25.4 (G20)
    double X = 0.0;          // last position, in path units (whole numbers for G-code moves)
    double Y = 0.0;
    double Z = 0.0;
    // The same position before truncation: incremental moves and arcs are
    // computed from it, so that truncation does not add up along a path.
    double PreciseX = 0.0;
    double PreciseY = 0.0;
    double PreciseZ = 0.0;
    bool Incremental = false; // G91 (true) or G90
    std::uint8_t Plane = 17;  // G17, G18 or G19: the plane of arcs
};

// The process-wide modal state.
NcModal& NcModalState();

} // namespace nc
