// The lines of the View dialog's text: where they end, what they show and
// what is copied.

#include "ui/dialogs/NcTextView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One text and the lines expected from it. A break ends a line and is no line of its own, so
// "G90\r\nG01 X1\r\n" gives two lines and not three, and an empty text gives none.
struct LinesCase {
    const char* Name;
    const char* Text;
    std::vector<std::string> Lines;
};

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.Name; }

class NcTextLines : public testing::TestWithParam<LinesCase> {};

TEST_P(NcTextLines, AreTheTextsLinesWithoutTheirBreaks) {
    const std::string text = GetParam().Text;
    ui::NcTextView view;
    view.SetText(text);
    const std::vector<std::string>& expected = GetParam().Lines;
    ASSERT_EQ(view.LineCount(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Line counts from 1 while the model's rows count from 0, so i = 0 is checked as Line(1)
        // and as row 0.
        EXPECT_EQ(view.Line(static_cast<std::int32_t>(i + 1)), expected[i]) << i;
        EXPECT_EQ(view.model()->index(static_cast<int>(i), 0).data().toString().toStdString(),
                  expected[i]);
    }
    // One past the last line gives an empty string. For the empty text this is already Line(1).
    EXPECT_EQ(view.Line(static_cast<std::int32_t>(expected.size() + 1)), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, NcTextLines, testing::Values(
    LinesCase{"CrLf", "G90\r\nG01 X1\r\n", {"G90", "G01 X1"}},
    LinesCase{"LfAndLoneCr", "G90\nG01 X1\rM30", {"G90", "G01 X1", "M30"}},
    LinesCase{"EmptyLinesStay", "G90\r\n\r\n\nM30\r\n", {"G90", "", "", "M30"}},
    LinesCase{"NoBreakAtTheEnd", "M30", {"M30"}},
    LinesCase{"Empty", "", {}},
    LinesCase{"Utf8", "(Gr\xC3\xBC\xC3\x9F" "e)\r\n", {"(Gr\xC3\xBC\xC3\x9F" "e)"}}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.Name); });
// clang-format on

TEST(NcTextView, ACurrentLineIsSelectedAndAMarkedLineNeedsNoSelection) {
    const std::string text = "G90\r\nG21\r\nG01 X1\r\nM30\r\n";
    ui::NcTextView view;
    view.SetText(text);
    std::vector<std::int32_t> told;
    QObject::connect(&view, &ui::NcTextView::CurrentLineChanged,
                     [&](std::int32_t line) { told.push_back(line); });
    view.SetCurrentLine(3);
    EXPECT_EQ(view.CurrentLine(), 3);
    // The selection takes in the line's own break, which Line leaves out, so copied lines stay
    // separate lines.
    EXPECT_EQ(view.SelectedText(), "G01 X1\r\n");
    view.SetCurrentLine(9); // past the end: nothing changes
    // The mark is a second position beside the current line. Moving it to 2 leaves the current
    // line at 3 and sends no signal, so told holds one entry at the end.
    view.MarkLine(2);
    EXPECT_EQ(view.MarkedLine(), 2);
    EXPECT_EQ(view.CurrentLine(), 3);
    EXPECT_EQ(told, std::vector<std::int32_t>{3});
}

} // namespace
