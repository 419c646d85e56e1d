// The interpreter: walks the text and records the tool path's points.
#include "nc/NcAnalyzer.h"
#include "nc/NcModalState.h"
#include "nc/NcValue.h"
#include "nc/WordKey.h"

#include <cmath>

namespace nc {

namespace {

// Motion modes of a block (Do not alter values: the modal Mode keeps 1 to 4).
constexpr int kModeEnd = 0;         // M02, M30: the program ends, no move
constexpr int kModeRapid = 1;       // G00
constexpr int kModeLine = 2;        // G01
constexpr int kModeArcCw = 3;       // G02
constexpr int kModeArcCcw = 4;      // G03
constexpr int kModeDwell = 5;       // G04, this block only
constexpr int kModeHome = 6;        // G28, this block only
constexpr int kModeFromHome = 7;    // G29, this block only
constexpr int kModeMachine = 8;     // G53, this block only
constexpr int kModeSetPosition = 9; // G92, this block only

constexpr double kInch = 25.4;

inline double ValueOf(const NcWord& word) {
    return NcValue(word);
}

// First letters of the blocks that ExecuteBlock reads.
bool IsGcodeLetter(char c) {
    switch (c) {
    case 'A':
    case 'D':
    case 'F':
    case 'G':
    case 'H':
    case 'I':
    case 'J':
    case 'K':
    case 'M':
    case 'N':
    case 'S':
    case 'T':
    case 'X':
    case 'Y':
    case 'Z':
        return true;
    default:
        return false;
    }
}

// A recorded X or Y must truncate into the 32-bit range of the extents.
inline bool InExtentsRange(double v) {
    return v > -2147483649.0 && v < 2147483648.0;
}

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
    while (!fault_.Found) {
        ReadBlock(block);
        if (block.WordCount == 0) {
            CheckNothingFollows(block);
            return;
        }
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
    }
}

void NcAnalyzer::ExecuteBlock(const NcBlock& block) {
    NcModal& modal = NcModalState();
    int m = modal.Mode;
    double x = modal.X;
    double y = modal.Y;
    double z = modal.Z;
    double i = 0.0; // arc centre offsets from the start, path units
    double j = 0.0;
    for (int w = 0; w < block.WordCount; ++w) {
        const NcWord& word = block.Words[w];
        switch (WordKey(word.Letters)) {
        case kKeyG:
            switch (WordKey(word.Value)) {
            case kKey00:
                m = modal.Mode = kModeRapid;
                break;
            case kKey01:
                m = modal.Mode = kModeLine;
                break;
            case kKey02:
                m = modal.Mode = kModeArcCw;
                break;
            case kKey03:
                m = modal.Mode = kModeArcCcw;
                break;
            case kKey04:
                m = kModeDwell;
                break;
            case kKey20:
                modal.UnitFactor = kInch;
                break;
            case kKey21:
                modal.UnitFactor = 1.0;
                break;
            case kKey28:
                m = kModeHome;
                break;
            case kKey29:
                m = kModeFromHome;
                break;
            case kKey53:
                m = kModeMachine;
                break;
            case kKey92:
                m = kModeSetPosition;
                break;
            default:
                break;
            }
            break;
        case kKeyM: {
            std::uint16_t key = WordKey(word.Value);
            if (key == kKey02 || key == kKey30)
                m = kModeEnd;
            break;
        }
        case kKeyX:
            x = std::trunc(ValueOf(word) * pathScale_ * modal.UnitFactor);
            break;
        case kKeyY:
            y = std::trunc(ValueOf(word) * pathScale_ * modal.UnitFactor);
            break;
        case kKeyZ:
            z = std::trunc(ValueOf(word) * zScale_ * modal.UnitFactor);
            break;
        case kKeyI:
            i = ValueOf(word) * pathScale_ * modal.UnitFactor;
            break;
        case kKeyJ:
            j = ValueOf(word) * pathScale_ * modal.UnitFactor;
            break;
        default:
            break;
        }
    }
    const double x0 = modal.X;
    const double y0 = modal.Y;
    const double z0 = modal.Z;
    if (m == kModeRapid) {
        modal.X = x;
        modal.Y = y;
        modal.Z = z;
    } else if (m == kModeLine) {
        if (!RecordChecked(block, x, y, z))
            return;
        modal.X = x;
        modal.Y = y;
        modal.Z = z;
    } else if (m != kModeArcCw && m != kModeArcCcw) {
        return;
    }
    // A block without a move (F600 alone in G01 mode) tells nothing.
    if (listener_ && (x != x0 || y != y0 || z != z0 || m >= kModeArcCw)) {
        static constexpr NcMotionKind kKinds[] = {NcMotionKind::Rapid, NcMotionKind::Cut,
                                                  NcMotionKind::ArcClockwise,
                                                  NcMotionKind::ArcCounterClockwise};
        TellMotion(block, kKinds[m - kModeRapid], x0, y0, z0, x, y, z, x0 + i, y0 + j);
    }
}

} // namespace nc
