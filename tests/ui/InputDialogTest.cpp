/*
 * Runs the input dialog both modally and merely created, checking its focus, caption, prompt and
 * answer. For a modal run a ModalAnswer has to exist before DoModal: its callback works the dialog
 * while it is open and notes what it sees in locals. The expectations on those locals and on
 * InputText follow once DoModal has returned.
 */
#include "ui/dialogs/InputDialog.h"
#include "UiTestSupport.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(InputDialog, OpensWithTheFocusInTheEditAndEnterAtOnceEndsWithOkAndAnEmptyAnswer) {
    bool focusInEdit = false;
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        // Compared here because the focus only counts while the dialog is open; the result is
        // checked after DoModal.
        focusInEdit = dialog.focusWidget() == dialog.Control(ui::InputDialog::kEditId);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        return 0; // not used: Enter has ended it
    });
    ui::InputDialog dialog;
    dialog.Title = "Add new preset";
    dialog.Prompt = "Input new preset name.";
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_TRUE(focusInEdit);
    EXPECT_EQ(dialog.InputText, "");
}

struct Case {
    const char* Name;
    const char* Title;
    const char* Prompt;
    const char* Typed;
    // Both the button pressed and the result DoModal must give: 1 for OK, 2 for Cancel.
    int Button;
    const char* Caption;
    const char* Answer;
};

// GoogleTest finds this by argument lookup and prints a failing case by its name instead of its
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class InputDialogCases : public testing::TestWithParam<Case> {};

TEST_P(InputDialogCases, CaptionPromptAndAnswer) {
    const Case& c = GetParam();
    std::string caption, prompt;
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        caption = dialog.Caption();
        prompt = dialog.ItemText(ui::InputDialog::kPromptId);
        dialog.SetItemText(ui::InputDialog::kEditId, c.Typed);
        dialog.PressButton(c.Button);
        return -1;
    });
    ui::InputDialog dialog;
    dialog.Title = c.Title;
    dialog.Prompt = c.Prompt;
    // A starting text that no case types tells the two empty-looking outcomes apart: OK with
    // nothing typed gives "", Cancel leaves "proposal".
    dialog.InputText = "proposal";
    EXPECT_EQ(dialog.DoModal(), c.Button);
    EXPECT_EQ(caption, c.Caption);
    EXPECT_EQ(prompt, c.Prompt);
    EXPECT_EQ(dialog.InputText, c.Answer);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, InputDialogCases,
    testing::Values(Case{"WithoutTitleTheCaptionIsInput", "", "", "Brass", 1, "Input", "Brass"},
                    Case{"OkKeepsBlanksAsTyped", "Add new preset", "Input new preset name.",
                         "  Steel plate  ", 1, "Add new preset", "  Steel plate  "},
                    Case{"OkWithNothingTyped", "Add new preset", "Input new preset name.", "", 1,
                         "Add new preset", ""},
                    Case{"CancelKeepsTheProposal", "Add new preset", "Input new preset name.",
                         "Brass", 2, "Add new preset", "proposal"}),
    CaseName());
// clang-format on

TEST(InputDialog, EditUsesTheStockFontAndShowsTheProposal) {
    ui::InputDialog dialog;
    dialog.InputText = "Wood";
    // Makes the controls without a modal loop, so they can be read directly and no ModalAnswer is
    // needed.
    dialog.Create();
    EXPECT_EQ(dialog.Control(ui::InputDialog::kEditId)->font(), dialog.EditFont);
    EXPECT_EQ(dialog.ItemText(ui::InputDialog::kEditId), "Wood");
    EXPECT_EQ(dialog.ItemText(ui::InputDialog::kPromptId), "")
        << "the template's Static is replaced";
}

} // namespace
