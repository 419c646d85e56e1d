#pragma once

#include "nc/NcBlock.h"
#include "nc/NcFault.h"
#include "nc/NcMotion.h"
#include "nc/NcPath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace nc {

class NcOutputBuffer;
struct NcModal;

// One NC text with its scanner cursor, the interpreter that records its tool
// path, and the two rewrites that prepare it for the machine. An analyzer is
// loaded once, optionally rewritten, read and destroyed.
//
// Nothing that goes to the machine is cut or merged silently: when a block
// does not fit its record, a point cannot be recorded or a value cannot be
// written, the analyzer keeps the first such fault (Fault()), stops the walk
// and leaves Text as it was; its owner refuses the job.
class NcAnalyzer : public NcPath {
public:
    // Throws std::bad_alloc when the point arrays cannot be allocated.
    NcAnalyzer();
    ~NcAnalyzer() override;

    // Copies length bytes as the text and interprets it; 1. A text of more
    // than INT32_MAX bytes is not taken: 0 and a fault.
    virtual int LoadText(const char* data, std::size_t length);
    // Every F word and every word whose letters begin with VS gets feed, or
    // slowFeed when its old integer value is 0. Blocks come out normalised.
    virtual void RewriteFeed(std::int32_t slowFeed, std::int32_t feed);
    // X becomes the angle A (value / circumference * 360), Y becomes X; with
    // mirror not 0 both are mirrored about the centre of the extents.
    virtual void RewriteRotary(double circumference, int mirror);

    // Scanner cursor.
    bool AtEnd() const { return position_ == textLength_; }
    void ReadBlock(NcBlock& block);

    // Walks the text from Position to its end and records points.
    void Interpret();
    // Applies one G-code block to the modal state; records a point for a G01 move.
    void ExecuteBlock(const NcBlock& block);

    // The text: counted, and after a rewrite also NUL-terminated.
    const char* Text() const { return text_.get(); }
    std::int32_t TextLength() const { return textLength_; }
    std::int32_t Position() const { return position_; }
    void SetPosition(std::int32_t position) { position_ = position; }
    double PathScale() const { return pathScale_; }

    const NcFault& Fault() const { return fault_; }

    // Whether the walk met a block with words: a text of nothing but blank,
    // "%" or comment lines has nothing for the machine.
    bool HasWords() const { return hasWords_; }
    // The file line of the first X or Y word read in incremental distances
    // after the text selected them (G91), and of the first read in inches
    // after the text selected them (G20); 0 when there was none. The rotary
    // rewrite needs absolute millimetres.
    std::int32_t IncrementalLine() const { return incrementalLine_; }
    std::int32_t InchLine() const { return inchLine_; }

    // The listener told every move that Interpret executes (null: none, the
    // default). Set it before LoadText, which interprets; the analyzer does
    // not own it.
    void SetMotionListener(NcMotionListener* listener) { listener_ = listener; }
    // The 1-based line of the file on which the text begins (after a header
    // line and what follows it), so that line numbers name the file's lines.
    // Set it before LoadText; 1 when not set.
    void SetFirstLine(std::int32_t line) { firstLine_ = line; }

private:
    // A block that goes to the machine as written (machine commands, whose
    // first letters begin with "!" or "^") rather than rebuilt from its words.
    static bool IsVerbatimBlock(const NcBlock& block) {
        char first = block.Words[0].Letters[0];
        return first == '!' || first == '^' || block.FirstLetter == '!' || block.FirstLetter == '^';
    }
    // ReadBlock's first step: skips to the block's first character (pos)
    // and marks what precedes its words (overflow) in the block. False
    // when the block has no words: at the text's end, or a "%" line, whose
    // end pos is then.
    bool StartBlock(NcBlock& block, std::int32_t& pos, std::uint16_t& overflow);
    bool RecordChecked(const NcBlock& block, double x, double y, double z);
    // Records the extreme points on X and Y that an arc passes, then its
    // end (x, y, z); s and e are its start and end before truncation, c its
    // centre, all in path units. False and a fault for an arc off its circle.
    bool RecordArc(const NcBlock& block, bool clockwise, double sx, double sy, double sz, double ex,
                   double ey, double x, double y, double z, double cx, double cy);
    bool ArcCentreFromRadius(const NcBlock& block, bool clockwise, double sx, double sy, double ex,
                             double ey, double r, double& cx, double& cy);
    // The steps of ExecuteBlock. ReadMoveWords reads the block's words into
    // move and applies its G codes to the modal state (SelectGCode, one
    // code); RecordArcMove finds an arc's centre (cx, cy) and records the
    // arc to its truncated end (x, y, z); FinishMove makes the end the modal
    // position and tells the listener. Each false step leaves the block
    // without a move: refused (a fault) or asking for none.
    struct BlockMove;
    bool ReadMoveWords(const NcBlock& block, NcModal& modal, BlockMove& move);
    bool SelectGCode(const NcBlock& block, const NcWord& word, NcModal& modal, BlockMove& move);
    bool RecordArcMove(const NcBlock& block, const NcModal& modal, const BlockMove& move, double x,
                       double y, double z, double& cx, double& cy);
    void FinishMove(const NcBlock& block, NcModal& modal, const BlockMove& move, double x, double y,
                    double z, double cx, double cy);
    void NoteAxisWord(const NcBlock& block, const NcModal& modal);
    // Refuses a G code that the interpreter does not follow, naming it.
    void RefuseCode(const NcBlock& block, const NcWord& word);
    // For a block that ExecuteBlock does not read: false and a fault for a
    // G code that it would not follow.
    bool CheckCodes(const NcBlock& block);
    // Whether the block has an X, Y or Z word.
    static bool HasAxisWord(const NcBlock& block);
    // The file line of the character at index of the loaded text.
    std::int32_t FileLineAt(std::int32_t index) const;
    // Refuses a loaded text that is not 8-bit NC text: UTF-16, NUL, XON or
    // XOFF bytes (the first of those is at the offset given, found as the
    // text was copied; the length when there is none). False and a fault
    // when it refuses.
    bool CheckBytes(std::size_t firstNulOrFlowControl);
    // Appends a machine command as written, without the control characters
    // that the scanner drops outside quoted strings.
    static void AppendMachineCommand(NcOutputBuffer& out, const char* from, const char* to);
    // A walk that stopped at a block without words must not hide words after it.
    void CheckNothingFollows(const NcBlock& stop);
    void SetFault(const NcBlock& block, const char* what);
    // A block rebuilt from its words must fit its record and hold no machine
    // command after its first word; false and a fault otherwise.
    bool CheckOverflow(const NcBlock& block) {
        if (block.Overflow == kOverflowNone && !IsOWord(block.Words[0])) {
            int i = 1;
            while (i < block.WordCount && block.Words[i].Letters[0] != '!' &&
                   block.Words[i].Letters[0] != '^' && !IsOWord(block.Words[i]))
                ++i;
            if (i >= block.WordCount)
                return true;
        }
        return RefuseOverflow(block);
    }
    // O alone: a LinuxCNC o-word (subroutine, loop, condition) or a program number.
    static bool IsOWord(const NcWord& word) {
        return word.Letters[0] == 'O' && word.Letters[1] == '\0';
    }
    // CheckOverflow for a block that it does not pass: false and the fault.
    // Also for any block with a bit of kOverflowRefusedAlways.
    bool RefuseOverflow(const NcBlock& block);
    // What RefuseOverflow says of the block's FaultKind.
    std::string CharacterFault(const NcBlock& block) const;
    // The refusal of a value that is no number, quoting it.
    static std::string NumberFault(const std::string& value);
    // Refuses the first word of the block whose value the interpreter reads
    // and that is no number (IsNumberText); true when there was one.
    bool RefuseNonNumber(const NcBlock& block);
    void TakeRewritten(NcOutputBuffer& out);
    // Tells the listener one move given in path units.
    void TellMotion(const NcBlock& block, NcMotionKind kind, double x0, double y0, double z0,
                    double x1, double y1, double z1, double cx = 0.0, double cy = 0.0);
    // The file line of the block that starts at index, counted on from the
    // last block told, so that a whole walk counts each line once.
    std::int32_t LineOfBlock(std::int32_t index);
    template <class Change> void RewriteWalk(Change change);

    std::unique_ptr<char[]> text_;
    std::int32_t textLength_ = 0;
    std::int32_t position_ = 0;
    double pathScale_ = 50.0; // path units per millimetre, X and Y
    double zScale_ = 50.0;    // path units per millimetre, Z
    int rewrites_ = 0;        // how many rewrites replaced the text, for messages
    std::int32_t firstLine_ = 1;
    NcMotionListener* listener_ = nullptr;
    // Where LineOfBlock last counted to, and the line found there.
    std::int32_t countedTo_ = 0;
    std::int32_t countedLine_ = 1;
    // The end of the last move told, in path units: a !ZZ move starts there.
    double toldX_ = 0.0, toldY_ = 0.0, toldZ_ = 0.0;
    bool told_ = false;
    bool hasWords_ = false;
    std::int32_t incrementalLine_ = 0;
    std::int32_t inchLine_ = 0;
    bool textIncremental_ = false; // the text selected G91
    bool textInches_ = false;      // the text selected G20
    NcFault fault_;
};

} // namespace nc
