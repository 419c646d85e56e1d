/*
 * Checks the two rewrites of a loaded text, feed and rotary, and the number reading and writing
 * beside them. The rewrites replace the analyzer's text in place and can follow one another, while
 * points and extents stay those of the load. A refused text must come out byte for byte as it went
 * in. The number routines are held against a reference, LeadingDouble() and printf's %g, over
 * fixed edge cases and large generated sets.
 */
#include "NcTestText.h"

#include "nc/NcNumberText.h"
#include "nc/NcValue.h"

#include "platform/LeadingNumber.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

using nc_test::FreshModalState;
using nc_test::Loaded;
using nc_test::TextOf;

struct FeedCase {
    std::string in;
    // An F value whose whole part is 0 gets the slow feed and others the fast one, even negative
    // ones: F0.5 becomes F750, F600.9 and F-3 become F1500. VS and VSX words follow the same rule,
    // but FA600 and machine commands such as !VS10 are left alone.
    std::string out;
    friend void PrintTo(const FeedCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.in);
    }
};

class RewriteFeedTest : public FreshModalState, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(RewriteFeedTest, SlowFeed750Feed1500) {
    auto a = Loaded(GetParam().in);
    a->RewriteFeed(750, 1500);
    EXPECT_FALSE(a->Fault().Found) << a->Fault().Message;
    EXPECT_EQ(TextOf(*a), GetParam().out);
    // The text also has to end in a NUL just past TextLength(), for readers that take it as a C
    // string. This covers the empty text too.
    EXPECT_EQ(a->Text()[a->TextLength()], '\0');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Examples, RewriteFeedTest,
    ::testing::Values(
        FeedCase{"G01 X10 Y20 F600;", "G01X10Y20F1500\r\n"},
        FeedCase{"F0\n", "F750\r\n"},
        FeedCase{"F0.5\nF.5\nF600.9\nF-3\nF+0\n", "F750\r\nF750\r\nF1500\r\nF1500\r\nF750\r\n"},
        FeedCase{"VS10;", "VS1500\r\n"},
        FeedCase{"VSX0;", "VSX750\r\n"},
        FeedCase{"FA600;", "FA600\r\n"},
        FeedCase{"f600", "F1500\r\n"},
        FeedCase{"G01\nX1\n\nY2", "G01\r\nX1\r\nY2\r\n"},
        FeedCase{"", ""},
        FeedCase{"G01 X1\n%\n", "G01X1\r\n"},
        FeedCase{"G1 X10 Y3 F 100\n", "G1X10Y3F1500\r\n"}, // F 100 is one word
        FeedCase{"X10\t, Y5;", "X10Y5\r\n"},
        // Machine commands go out as they stand, ";" kept, then CR LF.
        FeedCase{"!ZZ100,200,300;", "!ZZ100,200,300;\r\n"},
        FeedCase{"!ZZ100,200,300\r\n", "!ZZ100,200,300\r\n"},
        FeedCase{"!VS10;!VB1;;;\n", "!VS10;\r\n!VB1;\r\n"},
        FeedCase{"  !MF1, 2 ,\t3;G01 F5", "!MF1, 2 ,3;\r\nG01F1500\r\n"}, // control characters dropped
        FeedCase{"^FA 10 F20\n", "^FA 10 F20\r\n"},
        FeedCase{"!TX\"A;B\";F1\n", "!TX\"A;B\";\r\nF1500\r\n"},
        FeedCase{"!ZZ1,2,3", "!ZZ1,2,3\r\n"},
        FeedCase{"!XY1,2,3,4,5,6,7,8,9,10,11,12,13,14;", "!XY1,2,3,4,5,6,7,8,9,10,11,12,13,14;\r\n"}));
// clang-format on

TEST_F(FreshModalState, RewriteGrowsBeyondTheFirstEstimate) {
    // Each F1 becomes F1500 and each lone LF a CR LF: far more than a tenth.
    std::string in, out;
    // 3 bytes grow to 7 in each block, 3000 to 7000 in all, so the buffer has to be enlarged while
    // the rewrite is under way.
    for (int i = 0; i < 1000; ++i) {
        in += "F1\n";
        out += "F1500\r\n";
    }
    auto a = Loaded(in);
    a->RewriteFeed(750, 1500);
    EXPECT_FALSE(a->Fault().Found);
    EXPECT_EQ(TextOf(*a), out);
}

TEST_F(FreshModalState, WordsAfterABlockWithoutWordsAreRefusedNotDropped) {
    // Blocks made of an empty string, a '%' or stray signs hold no words and so end the program.
    // The words after them must lead to a refusal, not to a shorter job sent without notice.
    for (const std::string& text : {std::string("G01 X1\n\"\"\nX2\n"), std::string("G01\n%\nX1\n"),
                                    std::string("G01 X1\n$$\nX2\n")}) {
        auto a = Loaded(text);
        a->RewriteFeed(750, 1500);
        ASSERT_TRUE(a->Fault().Found) << text;
        EXPECT_EQ(TextOf(*a), text);
    }
}

TEST_F(FreshModalState, RewriteRefusesBlocksThatDoNotFit) {
    auto a = Loaded("G01 X1\nABCD5\n");
    ASSERT_TRUE(a->Fault().Found);
    std::string before = TextOf(*a);
    a->RewriteFeed(1, 2);
    EXPECT_EQ(TextOf(*a), before); // a refused text stays as it was
    EXPECT_EQ(a->Fault().Line, 2);
}

struct RotaryCase {
    std::string in;
    // Length in millimetres of one full turn. X becomes the angle A = X * 360 / circumference, and
    // Y becomes X: with 62.8318, X31.4159 Y5 gives A180 X5.
    double circumference;
    // With 1, both axes are mirrored within the extents before the conversion. In kBox these are
    // 20 by 8 mm, so X4 Y1 becomes 16 and 7, and at a circumference of 100 that is A57.6 X7.
    int mirror;
    std::string out;
};
void PrintTo(const RotaryCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.in); }

class RewriteRotaryTest : public FreshModalState,
                          public ::testing::WithParamInterface<RotaryCase> {};

// New numbers are written as %g does, with six significant digits: Y1234567 comes out as
// X1.23457e+06. Words without X or Y, and machine commands, keep their values.
TEST_P(RewriteRotaryTest, Rewrites) {
    const RotaryCase& c = GetParam();
    auto a = Loaded(c.in);
    a->RewriteRotary(c.circumference, c.mirror);
    EXPECT_FALSE(a->Fault().Found) << a->Fault().Message;
    EXPECT_EQ(TextOf(*a), c.out);
}

// "X0 Y0\nX20 Y8\nX0 Y0\n" records a first point, then extents 0, 0, 1000, 400.
const std::string kBox = "X0 Y0\nX20 Y8\nX0 Y0\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Examples, RewriteRotaryTest,
    ::testing::Values(
        RotaryCase{"G01 X31.4159 Y5", 62.8318, 0, "G01A180X5\r\n"},
        RotaryCase{kBox + "X4 Y1\n", 100, 1, "A72X8\r\nA0X0\r\nA72X8\r\nA57.6X7\r\n"},
        RotaryCase{"G00 Z-1 F600 X0 Y0.00001\n", 100, 0, "G00Z-1F600A0X1e-05\r\n"},
        RotaryCase{"Y1234567 X1000000\n", 100, 0, "X1.23457e+06A3.6e+06\r\n"},
        RotaryCase{"XY5 X0\n", 100, 0, "XY5A0\r\n"},
        RotaryCase{"G1 X 25 Y 5\n", 100, 0, "G1A90X5\r\n"},
        RotaryCase{"!ZZ10,20,30;\nX-0\n", 100, 0, "!ZZ10,20,30;\r\nA-0\r\n"},
        RotaryCase{"^X5 Y6\n", 100, 1, "^X5 Y6\r\n"}));
// clang-format on

TEST_F(FreshModalState, RotaryRefusesValuesThatAreNotNumbers) {
    // Zero of either sign gives no finite angle, and with 1e-310 the angle for X5 overflows a
    // double.
    for (double circumference : {0.0, -0.0, 1e-310}) {
        auto a = Loaded("G01 Y1\nX5 Y2\n");
        a->RewriteRotary(circumference, 0);
        ASSERT_TRUE(a->Fault().Found) << circumference;
        EXPECT_EQ(a->Fault().Line, 2);
        EXPECT_EQ(TextOf(*a), "G01 Y1\nX5 Y2\n");
    }
}

TEST_F(FreshModalState, FeedThenRotary) {
    auto a = Loaded(kBox + "G01 X4 Y1 F600;!VS5;\n");
    a->RewriteFeed(6, 12);
    // Works on the text the feed rewrite left, yet mirrors by the extents measured at load. F12
    // passes through unchanged.
    a->RewriteRotary(100, 1);
    EXPECT_FALSE(a->Fault().Found);
    EXPECT_EQ(TextOf(*a), "A72X8\r\nA0X0\r\nA72X8\r\nG01A57.6X7F12\r\n!VS5;\r\n");
    // The points stay those of the text as loaded.
    EXPECT_EQ(a->PointCount(), 4);
}

TEST(NcValue, ReadsAsTheLeadingNumberReader) {
    // A fixed seed: the standard defines the output of mt19937, so the same texts are tried on
    // each run and platform.
    std::mt19937 random(7);
    const char alphabet[] = "0123456789+-.e 5";
    // Signs without digits, a second point, exponents, leading blanks, 2^53 + 1, which a double
    // cannot hold, and two texts of 27 characters, the longest a word may carry.
    std::vector<std::string> texts = {"",
                                      "-",
                                      "+",
                                      ".",
                                      "-.",
                                      "1.",
                                      ".5",
                                      "-0",
                                      "+0.5",
                                      "12.34.5",
                                      "1e5",
                                      "1.5E-3",
                                      " 7",
                                      "\t-2",
                                      "--3",
                                      "9007199254740993",
                                      "0.1234567890123456789012",
                                      "123456789012345678901234567",
                                      "0.0000000000000000000000001",
                                      "4.35",
                                      "2.675"};
    for (int i = 0; i < 100000; ++i) {
        std::string t;
        int n = static_cast<int>(random() % 27);
        for (int j = 0; j < n; ++j)
            t += alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        // Guards the memcpy below, which copies the text and its terminating NUL into the fixed
        // array.
        ASSERT_LT(t.size(), sizeof(nc::NcWord::Value)) << t;
        nc::NcWord word{};
        std::memcpy(word.Value, t.c_str(), t.size() + 1);
        double expected = platform::LeadingDouble(t);
        double actual = nc::NcValue(word);
        // Compared on its own because -0.0 == 0.0, so the equality check would not notice a lost
        // sign on "-0".
        ASSERT_EQ(std::signbit(actual), std::signbit(expected)) << t;
        ASSERT_EQ(actual, expected) << t;
    }
}

TEST(NcNumberText, WriteGIsPrintfG) {
    // snprintf takes its decimal point from the locale; another setting could put a comma into the
    // expected text.
    std::setlocale(LC_NUMERIC, "C");
    std::vector<double> values = {0.0,      -0.0,     1.0,
                                  0.5,      1e-4,     9.99999e-5,
                                  1e-5,     123456,   1234567,
                                  999999.5, 999999.4, 1e100,
                                  -1e-300,  5e-324,   1.7976931348623157e308,
                                  57.6,     180,      0.1 + 0.2,
                                  62.8318,  2.5,      3.14159265358979};
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 200000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    // Exact halves at the sixth digit: printf rounds them to even.
    for (int i = 100000; i < 1000000; i += 7)
        values.push_back(i + 0.5);
    // Seven-digit whole numbers ending in 5 are exact halves as well, since the sixth digit is the
    // tens: 1000135 rounds to the even 1.00014e+06.
    for (int i = 1000005; i < 10000000; i += 130)
        values.push_back(i);
    // Just below a power of ten, rounding to six digits may carry into a new digit and change the
    // exponent or the choice between plain and exponent form.
    for (double p = 1e-6; p < 1e19; p *= 10) // around the powers of ten
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), p * 0.9999995,
                         p * 0.99999949999, p * 0.9999995000001})
            values.push_back(v);
    for (double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", v);
        char actual[nc::kNumberTextSize];
        int length = nc::WriteG(v, actual);
        // ASSERT stops at the first difference; EXPECT could flood the output from several hundred
        // thousand values.
        ASSERT_STREQ(actual, expected) << v;
        ASSERT_EQ(length, static_cast<int>(std::strlen(expected)));
    }
    char text[nc::kNumberTextSize];
    // The smallest int has no positive counterpart, so code that simply negates it would overflow.
    // It is written as a difference because 2147483648 does not fit an int. The 11 counts the sign
    // and ten digits, not the NUL.
    EXPECT_EQ(nc::WriteD(-2147483647 - 1, text), 11);
    EXPECT_STREQ(text, "-2147483648");
}

} // namespace
