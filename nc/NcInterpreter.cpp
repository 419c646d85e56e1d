// The interpreter: walks the text and records the tool path's points.
#include "nc/NcAnalyzer.h"
#include "nc/NcModalState.h"
#include "nc/NcValue.h"
#include "nc/WordKey.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace nc {

namespace {

constexpr double kInch = 25.4;

inline double ValueOf(const NcWord& word) { return NcValue(word); }

// How far an arc's end may lie from its circle, in millimetres.
constexpr double kArcTolerance = 0.05;

// A G or M value read as a code number, in tenths: "1", "01", "000" and
// "1.0" give 10, 0, 0 and 10, "90.1" gives 901 and "01.5" 15, which is no
// code in use; -1 for what is no such number ("", "1x", "1.25").
inline int CodeTenths(const char* v) {
    // The forms that CAM programs write, one or two digits, first.
    const auto d0 = static_cast<unsigned char>(v[0] - '0');
    if (d0 < 10) {
        if (v[1] == '\0')
            return d0 * 10;
        const auto d1 = static_cast<unsigned char>(v[1] - '0');
        if (d1 < 10 && v[2] == '\0')
            return (d0 * 10 + d1) * 10;
    }
    int n = 0;
    const char* p = v;
    while (*p >= '0' && *p <= '9') {
        if (n < 100000)
            n = n * 10 + (*p - '0');
        ++p;
    }
    if (p == v || n > 9999)
        return -1;
    int tenth = 0;
    if (*p == '.') {
        ++p;
        if (*p >= '0' && *p <= '9')
            tenth = *p++ - '0';
        while (*p == '0')
            ++p;
    }
    return *p == '\0' ? n * 10 + tenth : -1;
}

// Truncation toward zero, as std::trunc but without its slow general path
// for the values that a path holds (exact below 2^52).
inline double Truncated(double v) {
    return (v > -4.5e15 && v < 4.5e15) ? static_cast<double>(static_cast<std::int64_t>(v))
                                       : std::trunc(v);
}

// An axis word in path units, before truncation: absolute, or added to the
// position it starts from; numbers becomes false when its value is no number.
inline double Axis(const NcWord& word, double scale, double unit, bool incremental,
                   const double& from, bool& numbers) {
    bool number;
    const double v = NcValue(word, number) * scale * unit;
    numbers &= number;
    return incremental ? from + v : v;
}

// A value read by the interpreter (I, J, R): as Axis.
inline double Read(const NcWord& word, bool& numbers) {
    bool number;
    const double v = NcValue(word, number);
    numbers &= number;
    return v;
}

// The G codes that the interpreter follows (codes in tenths, CodeTenths):
// the moves G0 to G3 and the dwell G4, and codes that change no position or
// that it reads: planes (G17 to G19), units (G20, G21), compensation and
// offsets off (G40, G49, G80), the first work offset (G54), path control
// (G61, G64), absolute and incremental distances (G90, G91), relative arc
// centres (G91.1) and feed per minute (G94). Every other code moves or
// offsets in ways the tool path would not follow.
bool IsFollowedCode(int tenths) {
    // clang-format off
    switch (tenths) {
    case 0: case 10: case 20: case 30: case 40: case 170: case 180: case 190: case 200: case 210:
    case 400: case 490: case 540: case 610: case 640: case 800: case 900: case 910: case 911:
    case 940:
        return true;
    default:
        return false;
    }
    // clang-format on
}

// What a G code that the interpreter does not follow would do, for the
// refusal; null for a code that is no common G code at all. Codes in tenths
// (CodeTenths).
const char* UnfollowedCodeKind(int tenths) {
    if (tenths == 730 || tenths == 760 || (tenths >= 810 && tenths <= 899))
        return "a canned cycle";
    if (tenths >= 280 && tenths <= 301)
        return "a move to a home or reference position";
    if (tenths >= 380 && tenths <= 389)
        return "a probing move";
    if (tenths == 530)
        return "a move in machine coordinates";
    if (tenths >= 550 && tenths <= 599)
        return "a choice of work offset";
    if (tenths >= 920 && tenths <= 923)
        return "a coordinate offset";
    if (tenths >= 410 && tenths <= 429)
        return "cutter radius compensation";
    if (tenths >= 430 && tenths <= 439)
        return "a tool length offset";
    if (tenths >= 330 && tenths <= 339)
        return "spindle-synchronised motion";
    if (tenths == 50 || tenths == 51)
        return "a spline";
    if (tenths == 901)
        return "arc centres in absolute coordinates";
    return nullptr;
}

// First letters of the blocks that ExecuteBlock reads.
bool IsGcodeLetter(char c) {
    // clang-format off
    switch (c) {
    case 'A': case 'D': case 'F': case 'G': case 'H': case 'I': case 'J': case 'K':
    case 'M': case 'N': case 'S': case 'T': case 'X': case 'Y': case 'Z':
        return true;
    default:
        return false;
    }
    // clang-format on
}

// What a listener is told of a move in one of the kept modes.
NcMotionKind MotionKindOf(NcMotionMode mode) {
    switch (mode) {
    case NcMotionMode::Rapid:
        return NcMotionKind::Rapid;
    case NcMotionMode::ArcClockwise:
        return NcMotionKind::ArcClockwise;
    case NcMotionMode::ArcCounterClockwise:
        return NcMotionKind::ArcCounterClockwise;
    default:
        return NcMotionKind::Cut;
    }
}

// A recorded X or Y must truncate into the 32-bit range of the extents.
inline bool InExtentsRange(double v) { return v > -2147483649.0 && v < 2147483648.0; }

} // namespace

bool NcAnalyzer::RecordChecked(const NcBlock& block, double x, double y, double z) {
    if (!InExtentsRange(x) || !InExtentsRange(y)) {
        SetFault(block, "a coordinate is out of range (more than 42 km from zero).");
        return false;
    }
    if (!RecordPoint(x, y, z)) {
        SetFault(block, "the tool path has more than 1,048,575 points; the job is too large.");
        return false;
    }
    return true;
}

void NcAnalyzer::Interpret() {
    NcBlock block;
    bool words = hasWords_; // kept here: a store for every block would cost
    while (!fault_.Found) {
        ReadBlock(block);
        if (block.Overflow & kOverflowRefusedAlways) {
            RefuseOverflow(block); // whatever the block is
            return;
        }
        if (block.WordCount == 0) {
            // Lines of dropped characters before the first word (a "%"
            // program start) are passed over; after words they end the text.
            if (!words && !AtEnd())
                continue;
            CheckNothingFollows(block);
            return;
        }
        if (!words)
            words = hasWords_ = true;
        const NcWord& first = block.Words[0];
        if (first.Letters[0] == '!') {
            if (WordKey(first.Letters + 1) == kKeyZZ) {
                // The machine's absolute move: x, y, z as written, no scale and
                // no modal change. A missing value counts as 0, like an empty one.
                if (block.Overflow & (kOverflowValue | kOverflowNulInQuote)) {
                    SetFault(block, "a value of this move is longer than 27 characters or holds "
                                    "a NUL byte; its point cannot be read.");
                    return;
                }
                double x = ValueOf(first);
                double y = block.WordCount > 1 ? ValueOf(block.Words[1]) : 0.0;
                double z = block.WordCount > 2 ? ValueOf(block.Words[2]) : 0.0;
                if (RecordChecked(block, x, y, z) && listener_) {
                    // The machine's move leaves the modal position alone, so a
                    // picture follows it from the last move told.
                    const NcModal& modal = NcModalState();
                    TellMotion(block, NcMotionKind::Cut, told_ ? toldX_ : modal.X,
                               told_ ? toldY_ : modal.Y, told_ ? toldZ_ : modal.Z, x, y, z);
                }
            }
            continue;
        }
        if (IsVerbatimBlock(block))
            continue; // other machine commands are sent as written and record nothing
        // Every other block goes to the machine rebuilt from its words.
        if (!CheckOverflow(block))
            return;
        if (IsGcodeLetter(first.Letters[0]))
            ExecuteBlock(block);
        else if (!CheckCodes(block)) // read past, but sent: its G codes must be followed too
            return;
    }
}

// What one G-code block asks for, as ReadMoveWords reads its words: its
// motion mode, its end before truncation and its arc's centre or radius,
// all in path units.
struct NcAnalyzer::BlockMove {
    NcMotionMode Mode;
    double X, Y, Z; // the end before truncation
    // The unit and distance mode while the words are read, stored into the
    // modal state as they change: a store of a byte could alias every field
    // read back.
    double Unit;
    bool Incremental;
    bool NoteAxes;  // whether axis words are noted (NoteAxisWord)
    double I = 0.0; // arc centre (offsets from the start, or absolute) and radius
    double J = 0.0;
    double R = 0.0;
    bool Centre = false;
    bool Radius = false;
    bool Numbers = true; // every value read is a number
};

void NcAnalyzer::ExecuteBlock(const NcBlock& block) {
    NcModal& modal = NcModalState();
    // The position before truncation; the whole-unit position the path
    // records follows from it once the words are read.
    BlockMove move{modal.Mode,
                   modal.PreciseX,
                   modal.PreciseY,
                   modal.PreciseZ,
                   modal.UnitFactor,
                   modal.Incremental,
                   textIncremental_ || textInches_};
    if (!ReadMoveWords(block, modal, move))
        return;
    const double x = Truncated(move.X);
    const double y = Truncated(move.Y);
    const double z = Truncated(move.Z);
    double cx = 0.0;
    double cy = 0.0;
    if (move.Mode == NcMotionMode::Linear) {
        if (!RecordChecked(block, x, y, z))
            return;
    } else if (move.Mode == NcMotionMode::ArcClockwise ||
               move.Mode == NcMotionMode::ArcCounterClockwise) {
        if (!RecordArcMove(block, modal, move, x, y, z, cx, cy))
            return;
    } else if (move.Mode != NcMotionMode::Rapid) {
        return; // no move: the block's X, Y and Z words are lost
    }
    FinishMove(block, modal, move, x, y, z, cx, cy);
}

[[gnu::always_inline]] inline bool NcAnalyzer::ReadMoveWords(const NcBlock& block, NcModal& modal,
                                                             BlockMove& move) {
    for (int w = 0; w < block.WordCount; ++w) {
        const NcWord& word = block.Words[w];
        const std::uint16_t key = WordKey(word.Letters);
        // The axis words first: most words of a text are X and Y.
        if (key == kKeyX) {
            move.X =
                Axis(word, pathScale_, move.Unit, move.Incremental, modal.PreciseX, move.Numbers);
            if (move.NoteAxes)
                NoteAxisWord(block, modal);
            continue;
        }
        if (key == kKeyY) {
            move.Y =
                Axis(word, pathScale_, move.Unit, move.Incremental, modal.PreciseY, move.Numbers);
            if (move.NoteAxes)
                NoteAxisWord(block, modal);
            continue;
        }
        switch (key) {
        case kKeyG:
            if (!SelectGCode(block, word, modal, move))
                return false;
            break;
        case kKeyM: {
            int code = CodeTenths(word.Value);
            if (code == 20 || code == 300)
                move.Mode = NcMotionMode::End;
            else if (code < 0 && RefuseNonNumber(block))
                return false;
            break;
        }
        case kKeyZ:
            move.Z = Axis(word, zScale_, move.Unit, move.Incremental, modal.PreciseZ, move.Numbers);
            break;
        case kKeyI:
            move.I = Read(word, move.Numbers) * pathScale_ * move.Unit;
            move.Centre = true;
            break;
        case kKeyJ:
            move.J = Read(word, move.Numbers) * pathScale_ * move.Unit;
            move.Centre = true;
            break;
        case kKeyR:
            move.R = Read(word, move.Numbers) * pathScale_ * move.Unit;
            move.Radius = true;
            break;
        default:
            break;
        }
    }
    if (!move.Numbers && RefuseNonNumber(block)) [[unlikely]]
        return false;
    return true;
}

[[gnu::always_inline]] inline bool NcAnalyzer::SelectGCode(const NcBlock& block, const NcWord& word,
                                                           NcModal& modal, BlockMove& move) {
    const int code = CodeTenths(word.Value);
    // clang-format off
    switch (code) {
    case 0: move.Mode = modal.Mode = NcMotionMode::Rapid; break;
    case 10: move.Mode = modal.Mode = NcMotionMode::Linear; break;
    case 20: move.Mode = modal.Mode = NcMotionMode::ArcClockwise; break;
    case 30: move.Mode = modal.Mode = NcMotionMode::ArcCounterClockwise; break;
    case 40: move.Mode = NcMotionMode::Dwell; break;
    case 170: modal.Plane = 17; break;
    case 180: modal.Plane = 18; break;
    case 190: modal.Plane = 19; break;
    case 200:
        modal.UnitFactor = move.Unit = kInch;
        textInches_ = move.NoteAxes = true;
        break;
    case 210: modal.UnitFactor = move.Unit = 1.0; break;
    case 900: modal.Incremental = move.Incremental = false; break;
    case 910:
        modal.Incremental = move.Incremental = true;
        textIncremental_ = move.NoteAxes = true;
        break;
    default:
        if (!IsFollowedCode(code)) {
            if (!RefuseNonNumber(block))
                RefuseCode(block, word);
            return false;
        }
        break;
    }
    // clang-format on
    return true;
}

bool NcAnalyzer::RecordArcMove(const NcBlock& block, const NcModal& modal, const BlockMove& move,
                               double x, double y, double z, double& cx, double& cy) {
    if (modal.Plane != 17) {
        SetFault(block, "arcs in the XZ or YZ plane (G18, G19) are not supported; write "
                        "the arc in the XY plane (G17) or as straight moves.");
        return false;
    }
    const bool clockwise = move.Mode == NcMotionMode::ArcClockwise;
    const double sx = modal.PreciseX;
    const double sy = modal.PreciseY;
    if (move.Centre) {
        cx = sx + move.I;
        cy = sy + move.J;
    } else if (move.Radius) {
        if (!ArcCentreFromRadius(block, clockwise, sx, sy, move.X, move.Y, move.R, cx, cy))
            return false;
    } else if (HasAxisWord(block)) {
        SetFault(block, "the arc has neither a centre (I, J) nor a radius (R).");
        return false;
    } else {
        return false; // M5, S1000 or F300 alone under G02 or G03: no move
    }
    return RecordArc(block, clockwise, sx, sy, modal.Z, move.X, move.Y, x, y, z, cx, cy);
}

[[gnu::always_inline]] inline void NcAnalyzer::FinishMove(const NcBlock& block, NcModal& modal,
                                                          const BlockMove& move, double x, double y,
                                                          double z, double cx, double cy) {
    const double x0 = modal.X;
    const double y0 = modal.Y;
    const double z0 = modal.Z;
    modal.X = x;
    modal.Y = y;
    modal.Z = z;
    modal.PreciseX = move.X;
    modal.PreciseY = move.Y;
    modal.PreciseZ = move.Z;
    // A block without a move (F600 alone in G01 mode) tells nothing; an arc
    // always tells.
    const bool arc = move.Mode != NcMotionMode::Rapid && move.Mode != NcMotionMode::Linear;
    if (listener_ && (x != x0 || y != y0 || z != z0 || arc))
        TellMotion(block, MotionKindOf(move.Mode), x0, y0, z0, x, y, z, cx, cy);
}

void NcAnalyzer::RefuseCode(const NcBlock& block, const NcWord& word) {
    std::string what = std::string("G") + word.Value;
    const char* kind = UnfollowedCodeKind(CodeTenths(word.Value));
    if (kind)
        what += std::string(" (") + kind + ")";
    what += " is not in this machine's own language, and the tool path through it cannot be "
            "followed: save the NC text with the moves written out, without this code.";
    SetFault(block, what.c_str());
}

bool NcAnalyzer::RefuseNonNumber(const NcBlock& block) {
    for (int w = 0; w < block.WordCount; ++w) {
        const NcWord& word = block.Words[w];
        if (InterpreterReadsValue(word.Letters) && !IsNumberText(word.Value)) {
            SetFault(block, NumberFault(word.Value).c_str());
            return true;
        }
    }
    return false;
}

bool NcAnalyzer::CheckCodes(const NcBlock& block) {
    if (RefuseNonNumber(block))
        return false;
    for (int w = 0; w < block.WordCount; ++w) {
        const NcWord& word = block.Words[w];
        if (WordKey(word.Letters) != kKeyG)
            continue;
        if (!IsFollowedCode(CodeTenths(word.Value))) {
            RefuseCode(block, word);
            return false;
        }
    }
    return true;
}

bool NcAnalyzer::HasAxisWord(const NcBlock& block) {
    for (int w = 0; w < block.WordCount; ++w) {
        const std::uint16_t key = WordKey(block.Words[w].Letters);
        if (key == kKeyX || key == kKeyY || key == kKeyZ)
            return true;
    }
    return false;
}

void NcAnalyzer::NoteAxisWord(const NcBlock& block, const NcModal& modal) {
    if (textIncremental_ && modal.Incremental && incrementalLine_ == 0)
        incrementalLine_ = FileLineAt(block.Start);
    if (textInches_ && modal.UnitFactor != 1.0 && inchLine_ == 0)
        inchLine_ = FileLineAt(block.Start);
}

bool NcAnalyzer::ArcCentreFromRadius(const NcBlock& block, bool clockwise, double sx, double sy,
                                     double ex, double ey, double r, double& cx, double& cy) {
    // The centre lies on the perpendicular bisector of the chord, on the
    // side that the direction and the sign of R choose (R < 0: more than a
    // half circle).
    const double dx = ex - sx;
    const double dy = ey - sy;
    const double chord2 = dx * dx + dy * dy;
    if (chord2 == 0.0) {
        SetFault(block, "an arc given by its radius (R) must end elsewhere than it starts; give "
                        "a full circle by its centre (I, J).");
        return false;
    }
    double h2 = 4.0 * r * r - chord2;
    if (h2 < 0.0) {
        // A chord longer than the diameter by less than the tolerance is a half circle.
        const double tolerance = kArcTolerance * pathScale_;
        if (std::sqrt(chord2) - 2.0 * std::fabs(r) > 2.0 * tolerance) {
            SetFault(block, "the arc's end is farther from its start than its diameter (R).");
            return false;
        }
        h2 = 0.0;
    }
    double h = -std::sqrt(h2) / std::sqrt(chord2);
    if (!clockwise)
        h = -h;
    if (r < 0.0)
        h = -h;
    cx = sx + (dx - dy * h) / 2.0;
    cy = sy + (dy + dx * h) / 2.0;
    return true;
}

bool NcAnalyzer::RecordArc(const NcBlock& block, bool clockwise, double sx, double sy, double sz,
                           double ex, double ey, double x, double y, double z, double cx,
                           double cy) {
    const double radius = std::hypot(sx - cx, sy - cy);
    const double endRadius = std::hypot(ex - cx, ey - cy);
    if (!(std::fabs(radius - endRadius) <= kArcTolerance * pathScale_) || radius == 0.0) {
        SetFault(block, "the arc's end is not on its circle (its distances from the centre at "
                        "start and end differ by more than 0.05 mm); check I, J or R.");
        return false;
    }
    // The sweep from the start, in the arc's direction, in (0, 2 pi]; a
    // circle that ends where it starts is whole.
    constexpr double kTurn = 6.283185307179586;
    const double a0 = std::atan2(sy - cy, sx - cx);
    const double a1 = std::atan2(ey - cy, ex - cx);
    auto along = [&](double a) { // angle a as a distance along the arc from its start
        double d = clockwise ? a0 - a : a - a0;
        d = std::fmod(d, kTurn);
        return d < 0.0 ? d + kTurn : d;
    };
    double sweep = (ex == sx && ey == sy) ? kTurn : along(a1);
    if (sweep == 0.0)
        sweep = kTurn;
    // The extreme points on X and Y that the arc passes, in the order it
    // passes them: where it crosses the axes through its centre.
    struct Extreme {
        double At, X, Y;
    };
    const Extreme candidates[4] = {{along(0.0), cx + radius, cy},
                                   {along(kTurn / 4), cx, cy + radius},
                                   {along(kTurn / 2), cx - radius, cy},
                                   {along(-kTurn / 4), cx, cy - radius}};
    Extreme passed[4];
    int count = 0;
    for (const Extreme& e : candidates) {
        if (!(e.At > 0.0 && e.At < sweep))
            continue;
        int k = count++;
        while (k > 0 && passed[k - 1].At > e.At) {
            passed[k] = passed[k - 1];
            --k;
        }
        passed[k] = e;
    }
    for (int k = 0; k < count; ++k) {
        const double pz = std::trunc(sz + (z - sz) * (passed[k].At / sweep));
        if (!RecordChecked(block, std::trunc(passed[k].X), std::trunc(passed[k].Y), pz))
            return false;
    }
    return RecordChecked(block, x, y, z);
}

} // namespace nc
