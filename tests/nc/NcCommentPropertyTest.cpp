// A bounded property test: random NC texts of G-code blocks, machine commands
// and comments of every shape (in ( ), after ";" at a line start or after a
// blank, on "%" lines), each comment carrying a marker. Every text must be
// accepted, no marker may reach the output, and the output must be exactly
// the words written, block by block.
#include "NcTestText.h"

#include <random>
#include <string>

namespace {

using nc_test::Loaded;
using nc_test::TextOf;

// The marker: letters that no generated word uses, in either case.
constexpr const char* kMarker = "qk";

class RandomText {
public:
    explicit RandomText(std::uint32_t seed) : random_(seed) {}

    // Builds one text into text, and what the feed rewrite must make of it into sent.
    void Build(std::string& text, std::string& sent) {
        text.clear();
        sent.clear();
        if (Chance(4))
            text += "%" + Pick({"", " ", " (" + Note(false) + ")", " ;" + Note(true)}) + LineEnd();
        const int lines = 1 + Below(12);
        for (int i = 0; i < lines; ++i)
            Line(text, sent);
        // At least one block, so that the text has something for the machine.
        Block(text, sent);
        text += LineEnd();
        if (Chance(4))
            text += "%" + LineEnd();
    }

private:
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int oneIn) { return Below(oneIn) == 0; }
    std::string Pick(std::initializer_list<std::string> choices) {
        auto it = choices.begin();
        std::advance(it, Below(static_cast<int>(choices.size())));
        return *it;
    }
    std::string LineEnd() { return Pick({"\n", "\r\n", "\r"}); }

    // The text of a comment: the marker among characters that a comment may
    // hold, ";" and '"' and non-ASCII bytes among them; "(" and ")" only
    // after ";" (inParentheses false).
    std::string Note(bool afterSemicolon) {
        static const std::string kCharacters = " ;\"$*@'&%,.-+0123456789GXYZMF!^\t\xC3\xA9";
        std::string note = kMarker;
        const int n = Below(12);
        for (int i = 0; i < n; ++i) {
            if (afterSemicolon && Chance(8))
                note += Pick({"(", ")"});
            note +=
                kCharacters[static_cast<std::size_t>(Below(static_cast<int>(kCharacters.size())))];
            if (Chance(4))
                note += Pick({"qk", "Q", "K"});
        }
        return note;
    }

    std::string Number() {
        std::string v = Chance(3) ? "-" : "";
        v += std::to_string(Below(500));
        if (Chance(2))
            v += "." + std::to_string(Below(1000));
        return v;
    }

    // One word as written and as sent.
    void Word(std::string& text, std::string& sent) {
        std::string letter;
        std::string value;
        switch (Below(7)) {
        case 0:
            letter = "G";
            value = Pick({"0", "1", "00", "01", "21", "90", "17", "94"});
            break;
        case 1:
            letter = "M";
            value = Pick({"3", "5", "03", "05", "8", "9"});
            break;
        case 2:
            letter = "F";
            value = std::to_string(1 + Below(900));
            break;
        case 3:
            letter = "S";
            value = std::to_string(Below(20000));
            break;
        case 4:
            letter = "X";
            value = Number();
            break;
        case 5:
            letter = "Y";
            value = Number();
            break;
        default:
            letter = "Z";
            value = Number();
            break;
        }
        text += Chance(4) ? std::string(1, static_cast<char>(letter[0] + 32)) : letter;
        text += Pick({"", "", " ", "\t", " \t "}); // blanks between a letter and its value
        text += value;
        sent += letter + (letter == "F" ? "12" : value);
    }

    // One G-code block, without its line end.
    void Block(std::string& text, std::string& sent) {
        const int words = 1 + Below(6);
        for (int w = 0; w < words; ++w) {
            if (w > 0) {
                text += Pick({"", " ", "  ", "\t", ", "});
                if (Chance(6))
                    text += "(" + Note(false) + ")" + Pick({"", " "});
            }
            Word(text, sent);
        }
        sent += "\r\n";
    }

    void Line(std::string& text, std::string& sent) {
        text += Pick({"", "", " ", "\t"});
        switch (Below(8)) {
        case 0: // a line of comment
            text += Pick({"(" + Note(false) + ")", ";" + Note(true), "(" + Note(false)});
            break;
        case 1: { // a machine command, sent as written
            const std::string command = Pick({"!VS10;", "!ZZ1,2,3;", "!TX\"a ;b\";"});
            text += command;
            sent += command + "\r\n";
            break;
        }
        default: // blocks, the last one perhaps followed by a comment
            Block(text, sent);
            while (Chance(3)) { // ";" straight after a word ends a block
                text += ";";
                Block(text, sent);
            }
            text += Pick({"", ";", " ;" + Note(true), "\t;" + Note(true), " (" + Note(false) + ")",
                          "; (" + Note(false) + ")", ";  ;" + Note(true), " ", "(" + Note(false)});
            break;
        }
        text += LineEnd();
    }

    std::mt19937 random_;
};

TEST(CommentProperty, NoMarkerReachesTheOutputAndEveryWordDoes) {
    RandomText generator(20260523);
    std::string text;
    std::string sent;
    for (int i = 0; i < 400; ++i) {
        generator.Build(text, sent);
        nc::NcModalState() = nc::NcModal{};
        auto a = Loaded(text);
        ASSERT_FALSE(a->Fault().Found) << ::testing::PrintToString(text) << "\n"
                                       << a->Fault().Message;
        a->RewriteFeed(6, 12);
        ASSERT_FALSE(a->Fault().Found) << ::testing::PrintToString(text) << "\n"
                                       << a->Fault().Message;
        const std::string out = TextOf(*a);
        ASSERT_EQ(out.find_first_of("qQkK"), std::string::npos) << ::testing::PrintToString(text);
        ASSERT_EQ(out, sent) << ::testing::PrintToString(text);
    }
}

} // namespace
