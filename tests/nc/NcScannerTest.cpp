/*
 * Checks how NC text is cut into blocks of words, along with the character classes and the numeric
 * word keys. The block tests load a text, which already interprets it once, so they move the
 * analyzer back to position 0 before calling ReadBlock. That call fills a block the caller owns
 * and moves the position on to the next block. A text that breaks a rule of the format still
 * yields a block, and what was wrong is told by flags in Overflow.
 */
#include "NcTestText.h"

#include "nc/NcCharClass.h"
#include "nc/WordKey.h"

#include <cstring>

namespace {

using nc_test::FreshModalState;
using nc_test::Loaded;
using nc_test::WordsOf;

// One text and what its first block must hold. A word without letters is written "/200", one
// without a value "XY/". In "!ZZ100,200,300;" the letters stay with the first value only, which
// gives "!ZZ/100", "/200" and "/300".
struct BlockCase {
    std::string text;
    std::vector<std::string> words;
    // Flags joined by OR: in "M3 $0 S1" the "$" sets kOverflowCharacter and the 0 left without
    // letters sets kOverflowBareValue.
    std::uint16_t overflow = nc::kOverflowNone;
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

// The base fixture takes no parameter, so WithParamInterface adds it. Its SetUp resets the modal
// state before each case, because that state is shared between analyzers.
class ReadBlockTest : public FreshModalState, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ReadBlockTest, FirstBlock) {
    const BlockCase& c = GetParam();
    auto analyzer = Loaded(c.text);
    analyzer->SetPosition(0);
    nc::NcBlock block;
    analyzer->ReadBlock(block);
    EXPECT_EQ(WordsOf(block), c.words);
    EXPECT_EQ(block.WordCount, c.words.size());
    EXPECT_EQ(block.Overflow, c.overflow);
    EXPECT_LE(analyzer->Position(), analyzer->TextLength());
}

// One word more than a block holds: A1 to L12 are kept, M13 is dropped and kOverflowWords is set.
// The same text with twelve words sets no flag.
const std::string k13Words = "A1 B2 C3 D4 E5 F6 G7 H8 I9 J10 K11 L12 M13;";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Examples, ReadBlockTest,
    ::testing::Values(
        BlockCase{"G01 X10.5 Y-3\r\n", {"G/01", "X/10.5", "Y/-3"}},
        BlockCase{"G01X10.5Y-3;", {"G/01", "X/10.5", "Y/-3"}},
        BlockCase{"!ZZ100,200,300;", {"!ZZ/100", "/200", "/300"}},
        BlockCase{"g1x5\n", {"G/1", "X/5"}},
        BlockCase{"X10,\r\n", {"X/10"}},
        // The words of the examples stay; what the machine would read
        // otherwise than this program is marked.
        BlockCase{"X10\t20;", {"X/20"}, nc::kOverflowBareValue},
        BlockCase{"X10 \t Y5;", {"X/10", "/", "Y/5"}},
        BlockCase{"X\"ab;x\"5;", {"/5"}, nc::kOverflowQuote | nc::kOverflowBareValue},
        BlockCase{"!VB1;", {"!VB/1"}},
        BlockCase{"%\r\n", {}},
        BlockCase{"", {}},
        BlockCase{" ,;\r\n\t\x01\x7f", {}},
        BlockCase{"X10", {"X/10"}},
        BlockCase{"G01 M", {"G/01"}},
        BlockCase{"G01 XY", {"G/01", "XY/"}, nc::kOverflowNoValue},
        BlockCase{"m30", {"M/30"}},
        BlockCase{"^AB1", {"^AB/1"}},
        BlockCase{"\"unterminated; text", {"/unterminated; text"}, nc::kOverflowQuote},
        BlockCase{"\"\"\r\n", {}, nc::kOverflowQuote},
        BlockCase{"X5\"q\"", {"/q"}, nc::kOverflowQuote},
        BlockCase{"!TX\"q\";", {"/q"}}, // a machine command: quotes as the scanner reads them
        // A word as the machine reads it.
        BlockCase{"G1 X 10 Y ,\t-2.5;", {"G/1", "X/10", "Y/-2.5"}},
        BlockCase{"M3 5\n", {"M/3", "/5"}, nc::kOverflowBareValue},
        BlockCase{"G1 X Y2\n", {"G/1", "X/", "Y/2"}, nc::kOverflowNoValue},
        BlockCase{"M3 $0 S1\n", {"M/3", "/0", "S/1"}, nc::kOverflowCharacter | nc::kOverflowBareValue},
        BlockCase{"$H\n", {"H/"}, nc::kOverflowCharacter | nc::kOverflowNoValue},
        BlockCase{"G1 X1 \xC3\xA9\n", {"G/1", "X/1"}, nc::kOverflowCharacter},
        // Values that are no number: the interpreter tells those of G, M,
        // X, Y, Z, I, J and R as it reads them; the scanner the others and
        // every exponent.
        BlockCase{"S1.2.3\n", {"S/1.2.3"}, nc::kOverflowNumber},
        BlockCase{"F-.-2\n", {"F/-.-2"}, nc::kOverflowNumber},
        BlockCase{"N.\n", {"N/."}, nc::kOverflowNumber},
        BlockCase{"X1e3\n", {"X/1", "E/3"}, nc::kOverflowNumber},
        BlockCase{"G1 X1.2.3\n", {"G/1", "X/1.2.3"}},
        BlockCase{"X+.5 Y-1. Z.5\n", {"X/+.5", "Y/-1.", "Z/.5"}},
        BlockCase{"!VS 10 $;", {"!VS/", "/10"}}, // a machine command goes as written
        // Comments.
        BlockCase{"G1 X1 ;X999\nX2", {"G/1", "X/1"}},
        BlockCase{"G1 X1\t; note\n", {"G/1", "X/1"}},
        BlockCase{"; G0 X999\nX2;", {"X/2"}},
        BlockCase{"  ;G0 X999\r\n(a)X2;", {"X/2"}},
        BlockCase{"G1 X1 (note (inner) X999)\n", {"G/1", "X/1"}, nc::kOverflowNestedComment},
        BlockCase{"((inner))\nX1", {}, nc::kOverflowNestedComment},
        BlockCase{"% vfd enable\n", {"/", "VFD/", "ENA/"},
                  nc::kOverflowAfterPercent | nc::kOverflowLetters | nc::kOverflowNoValue},
        BlockCase{"% (start) ; and more\nX1", {}},
        BlockCase{"G01 X", {"G/01"}},
        BlockCase{"X1 ,", {"X/1"}},
        // Limits of the record: what fits is kept, the overflow is told.
        BlockCase{"ABCD1;", {"ABC/1"}, nc::kOverflowLetters},
        BlockCase{"ABC1;", {"ABC/1"}},
        BlockCase{"X" + std::string(27, '1') + ";", {"X/" + std::string(27, '1')}},
        BlockCase{"X" + std::string(28, '1') + ";", {"X/" + std::string(27, '1')}, nc::kOverflowValue},
        BlockCase{"!TX\"" + std::string(28, 'q') + "\"", {"/" + std::string(27, 'q')}, nc::kOverflowValue},
        BlockCase{std::string("!TX\"a\0b\";", 9), {"/a"}, nc::kOverflowNulInQuote},
        BlockCase{"A1 B2 C3 D4 E5 F6 G7 H8 I9 J10 K11 L12;",
                  {"A/1", "B/2", "C/3", "D/4", "E/5", "F/6", "G/7", "H/8", "I/9", "J/10", "K/11",
                   "L/12"}},
        BlockCase{"A1 B2 C3 D4 E5 F6 G7 H8 I9 J10 K11 L12 , ;",
                  {"A/1", "B/2", "C/3", "D/4", "E/5", "F/6", "G/7", "H/8", "I/9", "J/10", "K/11",
                   "L/12"}},
        BlockCase{k13Words,
                  {"A/1", "B/2", "C/3", "D/4", "E/5", "F/6", "G/7", "H/8", "I/9", "J/10", "K/11",
                   "L/12"},
                  nc::kOverflowWords}));
// clang-format on

TEST_F(FreshModalState, PositionRestsOnTheNextBlock) {
    // A ";" at the start of a line starts a comment; ";" straight after a
    // block end is skipped like a blank.
    auto analyzer = Loaded("G00;;\r\n\r\n;c\n, G01");
    analyzer->SetPosition(0);
    nc::NcBlock block;
    analyzer->ReadBlock(block);
    EXPECT_EQ(WordsOf(block), (std::vector<std::string>{"G/00"}));
    // G00 ends at the ";" of index 3. The second ";", the line ends, the comment line at 9 to 11
    // and the ", " before G01 are passed over in the same call, so the position lands on 14.
    EXPECT_EQ(analyzer->Position(), 14);
    EXPECT_EQ(block.Terminator, ';');
    EXPECT_EQ(analyzer->Text()[analyzer->Position()], 'G');
    analyzer->ReadBlock(block);
    EXPECT_EQ(WordsOf(block), (std::vector<std::string>{"G/01"}));
    EXPECT_TRUE(analyzer->AtEnd());
    // Reading at the end is allowed and gives an empty block. An empty block alone does not mean
    // the end of the text, since "%\r\n" gives one too.
    analyzer->ReadBlock(block);
    EXPECT_EQ(block.WordCount, 0);
}

TEST_F(FreshModalState, BlockRangeAndTerminator) {
    struct Case {
        std::string text;
        // start is the block's first character after skipped blanks and line ends, end the index
        // just past its last: "  !VB1;  X1" has its block at 2 to 5 and the ";" at 6.
        std::int32_t start, end;
        // The character at end, or zero when the text runs out first, as in "%!VA". In the last
        // case the quoted ";" at 5 does not end the block, the one at 8 does.
        char terminator;
    };
    const Case cases[] = {
        {"  !VB1;  X1", 2, 6, ';'}, {"\r\n!ZZ1,2,3\r\n", 2, 10, '\r'}, {"X1\n", 0, 2, '\n'},
        {"%!VA", 0, 4, '\0'},       {"!XX\"a;b\";", 0, 8, ';'},
    };
    for (const Case& c : cases) {
        auto analyzer = Loaded(c.text);
        analyzer->SetPosition(0);
        nc::NcBlock block;
        analyzer->ReadBlock(block);
        EXPECT_EQ(block.Start, c.start) << c.text;
        EXPECT_EQ(block.End, c.end) << c.text;
        EXPECT_EQ(block.Terminator, c.terminator) << c.text;
    }
}

TEST_F(FreshModalState, ReusedBlockClearsOnlyFirstBytes) {
    auto analyzer = Loaded("X123456;Y7;");
    analyzer->SetPosition(0);
    nc::NcBlock block;
    analyzer->ReadBlock(block);
    analyzer->ReadBlock(block);
    EXPECT_STREQ(block.Words[0].Letters, "Y");
    EXPECT_STREQ(block.Words[0].Value, "7");
    // The first value left 123456 and a zero; the second wrote only 7 and a zero over it, so the
    // bytes are 7, 0, 3, 4, 5, 6, 0. The literal is split because "\03" would be read as one octal
    // escape.
    EXPECT_EQ(std::memcmp(block.Words[0].Value,
                          "7\0"
                          "3456",
                          7),
              0);
}

TEST(WordKey, KeysOfThePart) {
    struct Case {
        const char* text;
        // Two characters make the high and the low byte, a single one the low byte alone: "VSX"
        // gives 0x56 * 256 + 0x53 = 22099, its X ignored, and "X" gives 88. Bytes count as
        // unsigned, so "\xe9" is 0xE9 and not negative.
        std::uint16_t key;
    };
    const Case cases[] = {{"", 0},          {"X", 88},     {"ZZ", 23130}, {"VSX", 22099},
                          {"F", 0x46},      {"G", 0x47},   {"M", 0x4D},   {"00", 12336},
                          {"04", 12340},    {"29", 12857}, {"92", 14642}, {"000", 0x3030},
                          {"00.5", 0x3030}, {"0", 0x30},   {"1", 0x31},   {"\xff\xfe", 0xFFFE},
                          {"\xe9", 0xE9}};
    for (const Case& c : cases)
        EXPECT_EQ(nc::WordKey(c.text), c.key) << c.text;
}

TEST(NcCharClass, IndependentOfLocaleAndComplete) {
    for (int c = 0; c < 256; ++c) {
        // Where char is signed, values from 128 turn negative here; they must belong to none of
        // the classes.
        auto ch = static_cast<char>(c);
        bool skip = c < 0x20 || c == 0x7F || c == ' ' || c == ',' || c == ';';
        bool value = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '!' || c == '^';
        EXPECT_EQ(nc::IsNcClass(ch, nc::kClassSkip), skip) << c;
        EXPECT_EQ(nc::IsNcClass(ch, nc::kClassValue), value) << c;
        EXPECT_EQ(nc::IsNcClass(ch, nc::kClassLetter), letter) << c;
        EXPECT_EQ(nc::IsNcClass(ch, nc::kClassSeparator), c == ' ' || c == ',') << c;
        EXPECT_EQ(nc::IsNcClass(ch, nc::kClassTerminator), c == ';' || c == '\r' || c == '\n') << c;
        EXPECT_EQ(nc::IsNcClass(ch, nc::kClassQuote), c == '"') << c;
    }
}

} // namespace
