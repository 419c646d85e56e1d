// G-code constructs as CAM programs write them: the bytes that reach the
// machine (after the feed rewrite) and the extents, or the refusal.
#include "NcTestText.h"
#include "platform/serial/FlowControlBytes.h"

#include <ostream>

namespace {

using nc_test::FreshModalState;
using nc_test::Loaded;
using nc_test::TextOf;

using nc_test::kHi;
using nc_test::kLo;

// An accepted text with the two results expected of it. The numbers are worked out from position
// 0, in millimetres and in cutting mode, so a case holds only when no earlier text has left its
// modes or position behind.
struct ConstructCase {
    // Becomes the suffix of the test name through the lambda given to INSTANTIATE_TEST_SUITE_P.
    // GoogleTest wants it unique within the suite and made of letters, digits and underscores.
    const char* name;
    std::string text;
    // Comments, '%' lines and the blanks between words are gone, and a block ends in CR LF whether
    // the input had LF, CR or both. F100 turns into F1500, but codes keep their spelling: G000
    // stays G000.
    std::string sent; // the text after RewriteFeed(750, 1500)
    // In the order MinX, MinY, MaxX, MaxY, counted in path units of 1/50 mm. The first recorded
    // point is left out and rapids record none: "G01 X2 Y2", "X4 Y1" gives the points 100,100 and
    // 200,50 but the extents 200, 50, 200, 50. A text with a single point therefore keeps kHi,
    // kHi, kLo, kLo.
    nc::NcExtents extents;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ConstructCase. Without it a failure would show the struct's raw bytes.
void PrintTo(const ConstructCase& c, std::ostream* os) { *os << c.name; }

class ConstructTest : public nc_test::FreshModalState,
                      public ::testing::WithParamInterface<ConstructCase> {};

// Loads the text, measures it, then rewrites it in place. The fault is asserted after both steps
// because either result would be meaningless for a refused text.
TEST_P(ConstructTest, SendsTheMovesAndMeasuresThem) {
    const ConstructCase& c = GetParam();
    auto a = Loaded(c.text);
    ASSERT_FALSE(a->Fault().Found) << a->Fault().Message;
    EXPECT_TRUE(a->HasWords());
    // Incremental steps add up in full precision before they are cut to path units: after G91,
    // stops at 0.02, 0.03 and 0.04 mm measure 1, 1 and 2. Adding up truncated steps of 0.01 mm,
    // half a unit each, would never leave 0.
    nc_test::ExpectExtents(*a, c.extents);
    a->RewriteFeed(750, 1500);
    // Asked again so that a refusal by the rewrite shows its own message instead of a bare
    // difference between two texts.
    ASSERT_FALSE(a->Fault().Found) << a->Fault().Message;
    EXPECT_EQ(TextOf(*a), c.sent);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Constructs, ConstructTest,
    ::testing::Values(
        ConstructCase{"CommentLinesAndTrailingComments",
                      "(G00 Z-5)\nG01 X2 Y2 (M3)\nX4 Y1\n", "G01X2Y2\r\nX4Y1\r\n",
                      {200, 50, 200, 50}},
        ConstructCase{"CommentInsideABlock", "G01 X1 (left) Y2\n", "G01X1Y2\r\n", {kHi, kHi, kLo, kLo}},
        ConstructCase{"CommentUnclosedEndsAtTheLineEnd", "G01 X1 (note Y9\nX2\n",
                      "G01X1\r\nX2\r\n", {100, 0, 100, 0}},
        ConstructCase{"CommentWithQuoteAndSemicolon", "(it's 5\" wide; ok)\nG1 X1\n", "G1X1\r\n",
                      {kHi, kHi, kLo, kLo}},
        ConstructCase{"ParenthesesInAMachineCommandStay", "!TX(A B);\nG01 X1\n",
                      "!TX(A B);\r\nG01X1\r\n", {kHi, kHi, kLo, kLo}},
        ConstructCase{"ProgramMarkersAndOneDigitCodes",
                      "%\r\n(prog)\r\nG0 X1 Y1\r\nG1 X5 Y2 F100\r\nX6\r\nM2\r\n%\r\n",
                      "G0X1Y1\r\nG1X5Y2F1500\r\nX6\r\nM2\r\n", {300, 100, 300, 100}},
        ConstructCase{"SemicolonComments",
                      "; LaserBurn output\nG1 X1 Y1 ; move\n;G0 X999 Y999\n  ; indented\n"
                      "X2\t;tab\n(a) ; b\nX3 ;X999;\n",
                      "G1X1Y1\r\nX2\r\nX3\r\n", {100, 50, 150, 50}},
        ConstructCase{"SemicolonsTheMachinesWay", "G01X10.5Y-3;!VS10;!VB1;;;\nX1;\nX2 ;\n",
                      "G01X10.5Y-3\r\n!VS10;\r\n!VB1;\r\nX1\r\nX2\r\n", {50, -150, 100, -150}},
        ConstructCase{"CodesReadAsNumbers", "G0 X1\nG1 X2\nG1.0 X3\nG000 X4\nX5\n",
                      "G0X1\r\nG1X2\r\nG1.0X3\r\nG000X4\r\nX5\r\n", {150, 0, 150, 0}},
        ConstructCase{"IncrementalMoves", "G90 G0 X1 Y1\nG91 G1 X2\nY3\nX-1 Y-1\nG90 X0\n",
                      "G90G0X1Y1\r\nG91G1X2\r\nY3\r\nX-1Y-1\r\nG90X0\r\n", {0, 150, 150, 200}},
        ConstructCase{"IncrementalStepsDoNotDrift", "G91\nG0 X0.01\nG1 X0.01\nX0.01\nX0.01\n",
                      "G91\r\nG0X0.01\r\nG1X0.01\r\nX0.01\r\nX0.01\r\n", {1, 0, 2, 0}},
        ConstructCase{"FullCircleByCentre", "G1 X10 Y0\nG3 X10 Y0 I-10 J0\n",
                      "G1X10Y0\r\nG3X10Y0I-10J0\r\n", {-500, -500, 500, 500}},
        ConstructCase{"HalfCircleByRadius", "G1 X0 Y0\nG2 X10 Y0 R5\n", "G1X0Y0\r\nG2X10Y0R5\r\n",
                      {250, 0, 500, 250}},
        ConstructCase{"MajorArcByNegativeRadius", "G1 X10 Y0\nG3 X0 Y10 R-10\n",
                      "G1X10Y0\r\nG3X0Y10R-10\r\n", {0, 500, 1000, 1000}},
        ConstructCase{"ArcCentreRelative", "G91.1\nG1 X10 Y0\nG2 X-10 Y0 I-10 J0\n",
                      "G91.1\r\nG1X10Y0\r\nG2X-10Y0I-10J0\r\n", {-500, -500, 500, 0}},
        ConstructCase{"ArcEndWithinTolerance", "G1 X10 Y0\nG3 X0 Y10.04 I-10 J0\n",
                      "G1X10Y0\r\nG3X0Y10.04I-10J0\r\n", {0, 501, 0, 501}},
        ConstructCase{"Inches", "G20\nG1 X1 Y1\nX2\n", "G20\r\nG1X1Y1\r\nX2\r\n",
                      {1270, 1270, 2540, 1270}},
        ConstructCase{"LineNumbers", "N10 G1 X1\nN20 X2\n", "N10G1X1\r\nN20X2\r\n", {100, 0, 100, 0}},
        ConstructCase{"CarriageReturnsAlone", "G1 X1\rX2\r\n", "G1X1\r\nX2\r\n", {100, 0, 100, 0}},
        ConstructCase{"Utf8ByteOrderMark", "\xEF\xBB\xBFG1 X1\nX2\n", "G1X1\r\nX2\r\n",
                      {100, 0, 100, 0}},
        ConstructCase{"ControlCharactersLeaveMachineCommands",
                      "!TX\"a\tb\";\n!VS\t10;\x7F\n\x01G1 X1\n",
                      "!TX\"a\tb\";\r\n!VS10;\r\nG1X1\r\n", {kHi, kHi, kLo, kLo}},
        ConstructCase{"OnlyDroppedCharactersBeforeTheFirstWord", "%\n\n(c)\n; c\n% (start)\nX1\nX2\n",
                      "X1\r\nX2\r\n", {100, 0, 100, 0}}),
    [](const ::testing::TestParamInfo<ConstructCase>& info) { return info.param.name; });
// clang-format on

struct RefusedCase {
    const char* name;
    // A std::string, since some cases hold NUL bytes. Those are built with an explicit length,
    // because a plain literal would stop at the first NUL; the length must be changed with the
    // text. Literals split as "G\0" "1\0" keep the digit from joining the octal escape.
    std::string text;
    std::int32_t line;
    // Looked up anywhere in the message, so the wording around it may change without breaking the
    // case.
    std::string phrase;
};

// Prints the name and not the text, which may hold NUL, XON or XOFF bytes that would garble a
// terminal or log.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedConstructTest : public nc_test::FreshModalState,
                             public ::testing::WithParamInterface<RefusedCase> {};

// The refusal has to come from the load itself, before any rewrite is asked for. Near misses pin
// the limits: an arc end at Y10.06 on a circle of radius 10 is refused here, while Y10.04 is among
// the accepted cases.
TEST_P(RefusedConstructTest, RefusesNamingTheLine) {
    const RefusedCase& c = GetParam();
    auto a = Loaded(c.text);
    ASSERT_TRUE(a->Fault().Found) << c.text;
    EXPECT_EQ(a->Fault().Line, c.line) << a->Fault().Message;
    EXPECT_NE(a->Fault().Message.find(c.phrase), std::string::npos) << a->Fault().Message;
    // Nothing is rewritten from a refused text.
    const std::string before = TextOf(*a);
    // Has to do nothing, as the fault is already set. A partly rewritten text could otherwise pass
    // for a usable one.
    a->RewriteFeed(750, 1500);
    EXPECT_EQ(TextOf(*a), before);
}

// Shared by the cases where a blank or tab follows a ';' that stands right after a word or inside
// a machine command. The text behind it could be a note or a block, so it is refused. With no
// blank between, as in "X3;X4", the next block simply begins, and a ';' after a blank opens a
// comment.
const std::string kSemicolon = "text after a block-end ';': a ';' written straight after a word "
                               "ends a block in this machine's format";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Constructs, RefusedConstructTest,
    ::testing::Values(
        RefusedCase{"SemicolonBlockEndThenBlankAndBlock", "G01 X1; G01 X2\n", 1, kSemicolon},
        RefusedCase{"SemicolonTabThenWord", "G1 X1\nX2;\tX3\n", 2, kSemicolon},
        RefusedCase{"SemicolonBlankCommentWord", "G1 X1\nX2; (note)X3\n", 2, kSemicolon},
        RefusedCase{"SemicolonAfterAMachineCommand", "G1 X1\n!VS10; speed\n", 2, kSemicolon},
        RefusedCase{"SemicolonInsideMachineCommandParentheses", "!TX(a; b);\n", 1, kSemicolon},
        RefusedCase{"BlockDelete", "G1 X1\n/G01 Z-5\n", 2, "\"/\" (block delete)"},
        RefusedCase{"Parameter", "#1=5\nG1 X#1\n", 1, "parameters and expressions"},
        RefusedCase{"Expression", "G1 X[1+2]\n", 1, "parameters and expressions"},
        RefusedCase{"OWord", "%\no100 sub\nG1 X1\no100 endsub\n", 2, "o-words"},
        RefusedCase{"WordsAfterTheProgramEnd", "G1 X1\n%\nG1 X2\n", 3,
                    "text after a '%' line: the '%' on line 2 ends the program"},
        RefusedCase{"ArcCentreAbsolute", "G1 X1\nG90.1\nG2 X-10 Y0 I0 J0\n", 2,
                    "G90.1 (arc centres in absolute coordinates) is not in this machine's own "
                    "language"},
        RefusedCase{"CodeOfNoCommonMeaning", "G0 X1\nG01.5 X6\n", 2,
                    "G01.5 is not in this machine's own language"},
        RefusedCase{"ArcOffItsCircle", "G1 X1\nG2 X10 Y10 I5 J0\n", 2, "not on its circle"},
        RefusedCase{"ArcJustOffItsCircle", "G1 X10 Y0\nG3 X0 Y10.06 I-10 J0\n", 2, "not on its circle"},
        RefusedCase{"ArcWithoutCentre", "G2 X10 Y0\n", 1, "neither a centre"},
        RefusedCase{"ArcOutsideTheXyPlane", "G18\nG2 X1 Z1 I1\n", 2, "(G18, G19)"},
        RefusedCase{"RadiusArcBackToItsStart", "G1 X1\nG2 X1 Y0 R1\n", 2, "must end elsewhere"},
        RefusedCase{"RadiusTooSmall", "G1 X0\nG2 X10 Y0 R2\n", 2, "farther from its start"},
        RefusedCase{"Nul", std::string("G1 X1\nG1\0 X2\n", 13), 2, "NUL byte"},
        RefusedCase{"QuoteThenNul", std::string("G1 X1\n\"\0G1 X2\n", 13), 2, "NUL byte"},
        RefusedCase{"Xoff", std::string("G1 X1\n!VS") + platform::kXoff + "10;\n", 2, "XON or XOFF"},
        RefusedCase{"Xon", std::string("(") + platform::kXon + ")\nG1 X1\n", 1, "XON or XOFF"},
        RefusedCase{"Utf16WithMark", std::string("\xFF\xFEG\0" "1\0 \0X\0" "1\0", 12), 1,
                    "save the file as plain text"},
        RefusedCase{"Utf16WithoutMark", std::string("G\0" "1\0 \0X\0" "1\0\n\0", 12), 1,
                    "save the file as plain text"},
        RefusedCase{"LongWordSaysWhy", "G1 X1\nENGRAVE\n", 2,
                    "a word has more than 3 letters, so it cannot be sent unchanged. If it is a "
                    "note for the reader, put it in ( ) or after a blank and a ';'."}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });
// clang-format on

// The byte check reads long texts a run at a time: a NUL, XON or XOFF is
// found wherever it stands in a run, in the last run, and after the runs.
TEST_F(FreshModalState, EveryNulOrFlowControlByteIsFoundWhereverItStands) {
    // Free of faults and exactly 200 bytes, or 25 lines, once filled. The line numbers expected
    // below rest on the 8 bytes a line.
    std::string text;
    while (text.size() < 200)
        text += "G1 X1.5\n"; // 8 bytes a line
    for (char byte : {'\0', platform::kXon, platform::kXoff}) {
        // Pairs on either side of multiples of 16, 64 and 128, then byte 199, the last one. An
        // error of one at the edge of a run would miss one of a pair.
        const std::size_t offsets[] = {0, 15, 16, 63, 64, 100, 127, 128, 191, 192, text.size() - 1};
        for (std::size_t at : offsets) {
            std::string faulty = text;
            // Replaces a byte instead of inserting one, so the offsets of all other bytes stay
            // put. At 15, 63, 127, 191 and 199 it is the line feed that is lost.
            faulty[at] = byte;
            auto a = Loaded(faulty);
            ASSERT_TRUE(a->Fault().Found) << int(byte) << " at " << at;
            EXPECT_EQ(a->Fault().Line, static_cast<std::int32_t>(at / 8 + 1))
                << int(byte) << " at " << at;
        }
    }
    // The control: the same text without the byte passes, so the faults above come from the byte
    // alone.
    EXPECT_FALSE(Loaded(text)->Fault().Found);
}

// An empty text is no fault, so a caller has to ask HasWords() as well as Fault() to know whether
// there is something to send.
TEST_F(FreshModalState, NothingButMarkersHasNoWords) {
    for (const std::string& text :
         {std::string(""), std::string("%\r\n%\r\n"), std::string("(only a note)\n\n"),
          std::string("\xEF\xBB\xBF")}) {
        auto a = Loaded(text);
        EXPECT_FALSE(a->Fault().Found) << a->Fault().Message;
        EXPECT_FALSE(a->HasWords()) << text;
    }
}

TEST_F(FreshModalState, LinesCountFromTheFirstLineOfTheFile) {
    nc::NcAnalyzer a;
    // Comes before LoadText(), which numbers its faults while it reads.
    a.SetFirstLine(3); // after a header and a "%" line
    const std::string text = "G1 X1\nM3 5\n";
    a.LoadText(text.data(), text.size());
    ASSERT_TRUE(a.Fault().Found);
    // The second line of the text, counted from 3: 3 + 2 - 1 = 4.
    EXPECT_EQ(a.Fault().Line, 4);
    // rfind() with position 0 matches at the start alone, so this asks whether the message begins
    // with the phrase.
    EXPECT_EQ(a.Fault().Message.rfind("Line 4 of the NC text", 0), 0u) << a.Fault().Message;
}

TEST_F(FreshModalState, IncrementalAndInchMovesAreNamed) {
    auto a = Loaded("G21 G90 X1\nG91\nZ1\nX2\nG90\nG20\nX1\n");
    EXPECT_EQ(a->IncrementalLine(), 4); // Z alone is not mirrored by the rotary rewrite
    EXPECT_EQ(a->InchLine(), 7);
    // Modes left by an earlier text are not this text's choice.
    auto b = Loaded("X1\n");
    // The first text ended in G20, so this X1 is still read in inches. 0 means that no line is
    // named.
    EXPECT_EQ(b->InchLine(), 0);
}

} // namespace
