/*
 * Exercises the dialog layer from unit conversion up to modal runs, message boxes, file dialogs
 * and window placement. The Dialog tests build a TestDialog from one constant template, drive its
 * controls by keys, clicks or messages, and read the outcome from its public fields.
 * UpdateData(false) writes those fields to the controls and UpdateData(true) reads them back, so
 * Create or DoModal has to make the window first. Message box and file dialog handlers are shared
 * state: a test that replaces one keeps the previous handler and puts it back at its end.
 */
#include "platform/ui/Dialog.h"
#include "UiTestSupport.h"
#include "platform/WindowMessages.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/QtMessageBoxHandler.h"
#include "platform/ui/WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using platform::ui::ControlKind;
namespace ps = platform::ui;

constexpr unsigned kPing = platform::WM_USER + 50;

// The order of the rows matters: a radio group starts at a radio button with kGroup and runs to
// the next kGroup. So 30, 31, 32 and 33 form one group although a label stands between 30 and 31,
// and 40 starts another. Button 32 is disabled for the arrow key test, and 60 carries the Alt+T
// mnemonic.
constexpr ps::ControlTemplate kControls[] = {
    {1, ControlKind::DefPushButton, ps::kTabStop, "OK", 100, 7, 50, 14},
    {2, ControlKind::PushButton, ps::kTabStop, "Cancel", 100, 24, 50, 14},
    {20, ControlKind::Edit, ps::kBorder | ps::kAutoHScroll | ps::kTabStop, "", 7, 7, 80, 14},
    {21, ControlKind::CheckBox, ps::kTabStop, "Check", 7, 24, 60, 10},
    {-1, ControlKind::Label, ps::kGroup, "between", 7, 36, 40, 8},
    {30, ControlKind::RadioButton, ps::kGroup, "A", 7, 46, 30, 10},
    {-1, ControlKind::Label, 0, "skipped", 40, 46, 30, 8},
    {31, ControlKind::RadioButton, 0, "B", 7, 58, 30, 10},
    {32, ControlKind::RadioButton, ps::kDisabled, "C", 7, 70, 30, 10},
    {33, ControlKind::RadioButton, 0, "D", 7, 82, 30, 10},
    {40, ControlKind::RadioButton, ps::kGroup, "Next group", 60, 82, 60, 10},
    {50, ControlKind::Edit, ps::kMultiLine | ps::kWantReturn | ps::kVScroll | ps::kBorder, "", 7,
     96, 140, 30},
    {60, ControlKind::PushButton, ps::kTabStop, "&Transmit", 100, 41, 50, 14},
};
constexpr ps::DialogTemplate kTemplate{
    9002, "Test", "MS Sans Serif", 9, 160, 130, ps::kCaption | ps::kSysMenu, kControls};

class TestDialog : public ps::Dialog {
public:
    TestDialog() : Dialog(kTemplate) {}
    // The window is destroyed here, while the fields still exist, because the WM_DESTROY handler
    // below counts in Destroys. In the base destructor this class's part would already be gone.
    ~TestDialog() override { DestroyWindow(); }
    double Number = 1.5;
    int Checked = 0;
    // Zero-based position of the checked button within its group, not a control id: 3 stands for
    // button 33. The starting value of -1 is no position at all.
    int Radio = -1;
    std::string Text;
    int Pings = 0;
    int Destroys = 0;
    int Ticks = 0;

protected:
    void DeclareMessageMap() override {
        // The answer is the sum of both parameters, so a caller can tell that each arrived and
        // that the result travelled back: 40 and 2 give 42.
        OnMessage(kPing, [this](std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
            ++Pings;
            return static_cast<std::intptr_t>(w) + l;
        });
        OnMessage(ps::WM_DESTROY, [this](std::uintptr_t, std::intptr_t) -> std::intptr_t {
            ++Destroys;
            return 0;
        });
        // Adds the timer's id instead of counting calls, so one tick of timer 5 makes Ticks 5 and
        // a wrong id would show.
        OnMessage(ps::WM_TIMER, [this](std::uintptr_t id, std::intptr_t) -> std::intptr_t {
            Ticks += static_cast<int>(id);
            return 0;
        });
    }
    // One list serves both directions; the flag given to UpdateData decides whether a field is
    // written to its control or read from it. A field added here takes part in both.
    void DoDataExchange(ps::DataExchange& dx) override {
        dx.Double(20, Number);
        dx.Check(21, Checked);
        dx.Radio(30, Radio);
        dx.Text(50, Text);
    }
};

TEST(DialogUnits, ConversionRoundsAsDialogCoordinatesDo) {
    ps::BaseUnits units{7, 14};
    // The edges are scaled and the size is their difference. Left is 270 * 7 / 4 = 472.5, rounded
    // to 473, and right is 340 * 7 / 4 = 595, which leaves a width of 122. Scaling the width alone
    // would give 122.5 and round to 123.
    EXPECT_EQ(ps::MapDialogRect(QRect(270, 265, 70, 65), units), QRect(473, 464, 122, 114));
    EXPECT_EQ(ps::MulDiv(1, 7, 4), 2); // 1.75
    EXPECT_EQ(ps::MulDiv(2, 7, 4), 4); // 3.5 rounds up
    // Halves round away from zero on the negative side too: -3.5 becomes -4, not -3.
    EXPECT_EQ(ps::MulDiv(-2, 7, 4), -4);
    // A zero divisor is answered with -1 instead of a division.
    EXPECT_EQ(ps::MulDiv(5, 1, 0), -1);
    ps::BaseUnits font = ps::BaseUnitsOf(ps::DialogFont("MS Sans Serif", 9));
    EXPECT_EQ(font.Cx, 7);
    EXPECT_EQ(font.Cy, 14);
    EXPECT_LE(QFontMetrics(ps::FontWithCellHeight(ps::StockDefaultGuiFont(), 12)).height(), 12);
}

TEST(Dialog, RadioGroupsFollowTheGroupStyleAndCountRadioButtonsOnly) {
    TestDialog dialog;
    dialog.Create();
    EXPECT_EQ(dialog.RadioGroup(30), (std::vector<int>{30, 31, 32, 33}));
    EXPECT_EQ(dialog.RadioGroup(33), (std::vector<int>{30, 31, 32, 33}));
    EXPECT_EQ(dialog.RadioGroup(40), (std::vector<int>{40}));
    EXPECT_TRUE(dialog.RadioGroup(21).empty());
    // The disabled button counts as a position although the user cannot choose it: 30 is 0, 31 is
    // 1, 32 is 2 and 33 is 3. The labels between them do not count.
    dialog.Radio = 3;
    dialog.UpdateData(false);
    EXPECT_EQ(dialog.IsButtonChecked(33), 1);
    EXPECT_EQ(dialog.IsButtonChecked(40), 0);
}

TEST(Dialog, ArrowKeysSkipDisabledButtonsOfTheGroup) {
    TestDialog dialog;
    dialog.Create();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Keyboard focus is only meaningful in an active window, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.Control(31)->setFocus();
    QTest::keyClick(dialog.Control(31), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Control(33));
    // Reading the group back shows that the arrow key also checked button 33 and did not merely
    // move the focus to it.
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.Radio, 3);
}

TEST(Dialog, NumberExchangeWritesShortestFormAndRefusesText) {
    TestDialog dialog;
    dialog.Create();
    // No UpdateData call precedes this, so Create itself has written the starting value of Number
    // to the edit.
    EXPECT_EQ(dialog.ItemText(20), "1.5");
    struct Case {
        const char* Text;
        bool Ok;
        double Value;
    } cases[] = {{"0", true, 0.0},    {" 0.25 ", true, 0.25}, {"-2", true, -2.0},
                 {"abc", false, 0.0}, {"1.5x", false, 0.0},   {"", false, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // A new recorder for each text keeps the box count below to that text alone.
        BoxRecorder boxes;
        // None of the texts parses to 99, so finding it afterwards proves that a refused text left
        // the field untouched.
        dialog.Number = 99;
        dialog.SetItemText(20, c.Text);
        EXPECT_EQ(dialog.UpdateData(true), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(dialog.Number, c.Value);
            EXPECT_TRUE(boxes.Requests().empty());
        } else {
            EXPECT_EQ(dialog.Number, 99);
            ASSERT_EQ(boxes.Requests().size(), 1u);
            EXPECT_EQ(boxes.Requests()[0].Text, "Please enter a number.");
        }
    }
    // A third has no finite decimal form, so this shows where the digits are cut: fifteen of them,
    // without the noise of the last binary places.
    dialog.Number = 1.0 / 3.0;
    dialog.UpdateData(false);
    EXPECT_EQ(dialog.ItemText(20), "0.333333333333333");
}

TEST(Dialog, MultiLineEditTextsUseCrLf) {
    TestDialog dialog;
    dialog.Create();
    dialog.Text = "!VA0;\r\n!VB1;";
    dialog.UpdateData(false);
    // Emptied first, so that the comparison can only succeed with text that came back from the
    // edit.
    dialog.Text.clear();
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.Text, "!VA0;\r\n!VB1;");
}

TEST(Dialog, EnterPressesTheDefaultButtonAndOkExchanges) {
    TestDialog dialog;
    dialog.Create();
    dialog.show();
    dialog.SetItemText(20, "2.5");
    // The key goes to the check box, not to the button: the dialog has to find its default button,
    // control 1, by itself. Number becoming 2.5 then shows that the exchange ran before the dialog
    // ended.
    QTest::keyClick(dialog.Control(21), Qt::Key_Return);
    EXPECT_TRUE(dialog.HasEnded());
    EXPECT_EQ(dialog.Result(), 1);
    EXPECT_EQ(dialog.Number, 2.5);
}

// A button's mnemonic clicks it at the key press, with the text of that
// moment: keys typed straight after it (the next command) are not part of
// the click.
TEST(Dialog, AMnemonicClicksItsButtonAtTheKeyPress) {
    TestDialog dialog;
    dialog.Create();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* button = qobject_cast<QPushButton*>(dialog.Control(60));
    ASSERT_NE(button, nullptr);
    std::vector<std::string> sent;
    // Records the edit's text at the moment of the click. A click put off until the event loop
    // would find "!MT;!VA" here instead of "!MT;".
    QObject::connect(button, &QPushButton::clicked, [&] {
        dialog.UpdateData(true);
        sent.push_back(dialog.Text);
    });
    QWidget* edit = dialog.Control(50);
    edit->setFocus();
    QTest::keyClicks(edit, "!MT;");
    // Alt+T is sent to the edit, which has the focus, and still has to reach the button through
    // the "&T" in its caption.
    QTest::keyClick(edit, Qt::Key_T, Qt::AltModifier);
    QTest::keyClicks(edit, "!VA");
    // No event loop has run since the key: the click has happened already.
    EXPECT_EQ(sent, std::vector<std::string>{"!MT;"});
    EXPECT_TRUE(edit->hasFocus()) << "the mnemonic keeps the focus in the edit";
    EXPECT_EQ(dialog.ItemText(50), "!MT;!VA");
}

TEST(Dialog, EscapeAndTheCloseBoxCancelWithoutExchange) {
    for (bool closeBox : {false, true}) {
        TestDialog dialog;
        dialog.Create();
        dialog.show();
        // A valid number that differs from Number, so an exchange on either way out would change
        // 1.5 to 7.
        dialog.SetItemText(20, "7");
        if (closeBox)
            dialog.close();
        else
            QTest::keyClick(dialog.Control(20), Qt::Key_Escape);
        EXPECT_TRUE(dialog.HasEnded());
        EXPECT_EQ(dialog.Result(), 2);
        EXPECT_EQ(dialog.Number, 1.5);
    }
}

TEST(Dialog, MessagesSentFromAWorkerThreadAreHandledOnTheWindowsThread) {
    TestDialog dialog;
    dialog.Create();
    // Tells the waiting loop that the answer is there. The plain result is written before it and
    // read after the join, so the two threads do not touch result at the same time.
    std::atomic<bool> done{false};
    std::intptr_t result = 0;
    std::thread worker([&] {
        result = dialog.SendMessage(kPing, 40, 2);
        done = true;
    });
    // The worker's call waits for this thread to handle the message. Joining at once, without
    // processing events, would leave both threads waiting for each other.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(dialog.Pings, 1);
    EXPECT_EQ(dialog.SendMessage(kPing, 1, 1), 2) << "same thread: handled at once";
}

TEST(Dialog, TimersByIdCanBeFiredAndKilled) {
    TestDialog dialog;
    dialog.Create();
    EXPECT_FALSE(dialog.FireTimer(5));
    // A minute is far longer than the test takes, so the ticks counted below come from FireTimer
    // and not from the clock.
    dialog.SetTimer(5, 60000);
    EXPECT_TRUE(dialog.IsTimerRunning(5));
    EXPECT_TRUE(dialog.FireTimer(5));
    EXPECT_EQ(dialog.Ticks, 5);
    dialog.KillTimer(5);
    EXPECT_FALSE(dialog.FireTimer(5));
    EXPECT_EQ(dialog.Ticks, 5);
}

TEST(Dialog, DestroyRunsTheDestroyHandlersOnce) {
    TestDialog dialog;
    dialog.Create();
    // The destructor calls DestroyWindow once more, so a second call must be harmless for any
    // dialog that was closed by hand.
    dialog.DestroyWindow();
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.Destroys, 1);
}

TEST(Dialog, ModalRunEndsThroughTheHookAndDestroysTheWindow) {
    // The hook has to be in place before DoModal, which makes the window itself and does not
    // return until the dialog ends. The hook returns 0 but DoModal gives 1, so the result of the
    // pressed button is the one that counts.
    ModalAnswer answer([](ps::Dialog& dialog) {
        dialog.SetItemText(20, "3");
        dialog.PressButton(1);
        return 0;
    });
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.Number, 3.0);
    EXPECT_EQ(dialog.Destroys, 1);
}

// The real message box of the windows, asked for from a worker thread: it is
// shown on the user-interface thread while the worker waits for the answer.
TEST(QtMessageBox, BoxFromAWorkerIsShownOnTheUiThreadAndAnswered) {
    // Takes out the current handler and keeps it, so that the request reaches the real box here
    // and later tests get their own handler back.
    auto previous = platform::SetMessageBoxHandler({});
    ps::InstallQtMessageBoxHandler();
    std::atomic<bool> done{false};
    std::atomic<int> answer{0};
    QString shownText, shownTitle;
    bool shownOnUiThread = false;
    QTimer poll;
    // The box opens while this thread is processing events, so nothing after the loop could answer
    // it. The timer looks for it every 5 ms; until a message box is the active modal widget the
    // cast gives null and the tick does nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownText = box->text();
            shownTitle = box->windowTitle();
            shownOnUiThread = QThread::currentThread() == qApp->thread();
            box->button(QMessageBox::Yes)->click();
        }
    });
    poll.start(5);
    std::thread worker([&] {
        answer = platform::ShowMessageBox("Do you want to cancel transmission ?",
                                          platform::BoxButtons::YesNo, platform::BoxIcon::None);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    platform::SetMessageBoxHandler(std::move(previous));
    EXPECT_EQ(answer, platform::kIdYes);
    EXPECT_EQ(shownText, QStringLiteral("Do you want to cancel transmission ?"));
    EXPECT_EQ(shownTitle, QStringLiteral("velmora"));
    EXPECT_TRUE(shownOnUiThread);
}

TEST(FileDialog, FiltersShowEachPatternListOnce) {
    // The patterns in the second part replace any already written in the label, semicolons become
    // spaces, and "*.*" becomes "*", since taken literally it would leave out names without a dot.
    EXPECT_EQ(ps::QtNameFilters("NC Data Files|*.dat|All Files|*.*||"),
              "NC Data Files (*.dat);;All Files (*)");
    EXPECT_EQ(ps::QtNameFilters("NC files (*.nc *.dat)|*.nc;*.dat|All files (*)|*||"),
              "NC files (*.nc *.dat);;All files (*)");
}

TEST(FileDialog, ASavedNameWithoutExtensionGetsTheDefaultOne) {
    struct Case {
        const char* Chosen;
        const char* Saved;
    };
    // Only a dot inside the last path component makes an extension. The one in "/tmp/a.b/job"
    // belongs to a folder and the one in "/tmp/.job" starts the name, so both still get ".nc",
    // while "job.ngc" is kept.
    for (const Case& c : {Case{"/tmp/job", "/tmp/job.nc"}, Case{"/tmp/job.ngc", "/tmp/job.ngc"},
                          Case{"/tmp/a.b/job", "/tmp/a.b/job.nc"},
                          Case{"/tmp/.job", "/tmp/.job.nc"}, Case{"job", "job.nc"}}) {
        auto previous = ps::SetFileDialogHandler(
            [&](const ps::FileDialogRequest&) { return std::optional<std::string>(c.Chosen); });
        ps::FileDialogRequest request;
        request.Save = true;
        request.DefaultExtension = "nc";
        EXPECT_EQ(ps::RunFileDialog(request), std::optional<std::string>(c.Saved)) << c.Chosen;
        // An open dialog's answer is the file chosen, as it is.
        request.Save = false;
        EXPECT_EQ(ps::RunFileDialog(request), std::optional<std::string>(c.Chosen));
        ps::SetFileDialogHandler(std::move(previous));
    }
}

TEST(FileDialog, TheTestHookAnswersAndSeesTheRequest) {
    ps::FileDialogRequest seen;
    auto previous = ps::SetFileDialogHandler([&](const ps::FileDialogRequest& request) {
        seen = request;
        // Two names for one hook: RunFileDialog takes the first of them and RunFileDialogForFiles
        // returns both.
        return std::vector<std::string>{"/tmp/job.dat", "/tmp/other.dat"};
    });
    ps::FileDialogRequest request;
    request.Save = true;
    request.Filter = "NC Data Files(*.dat)|*.dat||";
    EXPECT_EQ(ps::RunFileDialog(request), std::optional<std::string>("/tmp/job.dat"));
    EXPECT_EQ(ps::RunFileDialogForFiles(request),
              (std::vector<std::string>{"/tmp/job.dat", "/tmp/other.dat"}));
    EXPECT_TRUE(seen.Save);
    EXPECT_EQ(seen.Filter, request.Filter);
    ps::SetFileDialogHandler(std::move(previous));
}

TEST(FileDialog, SeveralChosenFilesComeBackInTheirOrder) {
    // Deliberately not in alphabetical order, so a sorted result would fail.
    const std::vector<std::string> chosen = {"/tmp/b.nc", "/tmp/a.nc"};
    // The handler refers to this copy, so clearing it later turns the next answers into a
    // cancelled dialog while chosen keeps the expected names.
    std::vector<std::string> answer = chosen;
    auto previous = ps::SetFileDialogHandler(
        [&](const ps::FileDialogRequest&) { return ps::FileDialogAnswer(answer); });
    ps::FileDialogRequest request;
    request.AllowMultiSelect = true;
    EXPECT_EQ(ps::RunFileDialogForFiles(request), chosen);
    EXPECT_EQ(ps::RunFileDialog(request), std::optional<std::string>("/tmp/b.nc"));
    answer.clear(); // cancelled
    EXPECT_EQ(ps::RunFileDialogForFiles(request), std::vector<std::string>{});
    EXPECT_EQ(ps::RunFileDialog(request), std::nullopt);
    ps::SetFileDialogHandler(std::move(previous));
}

} // namespace

namespace {

// A picture of dpi dots per inch, to measure fonts as a screen of that many
// would show them.
QImage PictureAt(int dpi) {
    QImage picture(8, 8, QImage::Format_RGB32);
    // Images store whole dots per metre, and an inch is 0.0254 m. Adding 0.5 rounds to nearest: 96
    // dpi is 3779.5 and becomes 3780, 144 dpi becomes 5669.
    const int dotsPerMetre = static_cast<int>(dpi / 0.0254 + 0.5);
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    return picture;
}

} // namespace

TEST(DialogUnits, FontsOfACellHeightGrowWithTheScreensDpiAsTheDialogFontDoes) {
    const QImage normal = PictureAt(96);
    const QImage fine = PictureAt(144);
    const QFont dialog = ps::DialogFont("MS Sans Serif", 9);
    // The cast keeps the fraction; dividing the two integer heights would turn a growth of about
    // 1.5 into 1.
    const double dialogGrowth = static_cast<double>(QFontMetrics(dialog, &fine).height()) /
                                QFontMetrics(dialog, &normal).height();
    for (int cell : {11, 12}) {
        const QFont font = ps::FontWithCellHeight(ps::StockDefaultGuiFont(), cell);
        EXPECT_LE(QFontMetrics(font, &normal).height(), cell);
        const double growth = static_cast<double>(QFontMetrics(font, &fine).height()) /
                              QFontMetrics(font, &normal).height();
        // Heights are whole pixels, so one pixel at a height of 12 already moves the ratio by
        // about 0.08; the tolerance leaves room for that. The lower bound after it rejects a font
        // fixed in pixels, whose growth would be 1.
        EXPECT_NEAR(growth, dialogGrowth, 0.15) << "cell " << cell;
        EXPECT_GT(growth, 1.3) << "cell " << cell;
    }
}

TEST(WindowPlacement, AFrameIsMovedInsideTheAreaWithItsTitleBarVisible) {
    struct Case {
        const char* Name;
        QRect Frame;
        QPoint Placed;
    };
    const QRect area(0, 0, 1024, 600);
    // A frame that fits is pushed back by its overhang: 1024 - 400 = 624 and 600 - 300 = 300. One
    // that is too large keeps its top or left edge in view instead, since aligning the bottom of a
    // height of 611 would put the top at -11.
    for (const Case& c : {
             Case{"inside stays", QRect(100, 50, 400, 300), QPoint(100, 50)},
             Case{"above the top", QRect(100, -20, 400, 300), QPoint(100, 0)},
             Case{"past the bottom right", QRect(900, 500, 400, 300), QPoint(624, 300)},
             Case{"taller than the area keeps its top", QRect(100, -11, 806, 611), QPoint(100, 0)},
             Case{"wider than the area keeps its left", QRect(-50, 0, 1100, 300), QPoint(0, 0)},
         }) {
        const QRect placed = ps::PlaceInside(c.Frame, area);
        EXPECT_EQ(placed.topLeft(), c.Placed) << c.Name;
        EXPECT_EQ(placed.size(), c.Frame.size()) << c.Name;
    }
    // An area with a panel along the top.
    EXPECT_EQ(ps::PlaceInside(QRect(0, 0, 200, 100), QRect(0, 30, 1024, 570)).topLeft(),
              QPoint(0, 30));
}
