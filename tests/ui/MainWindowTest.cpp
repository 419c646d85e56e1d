/*
 * Checks the main window as a live Qt widget: its controls, texts and geometry against the dialog
 * template, its keyboard travel, its stored settings, its message boxes and the painted speed
 * indicator. A test writes the settings it needs and then calls Open(), because the window reads
 * them while it is created. It then acts through keys, clicks, commands or fired timers and looks
 * at the widgets, the settings or the recorded boxes. Fields and controls are separate copies of
 * the same state: WriteControls() carries fields to controls and ReadControls() carries them back.
 * The parameterized suites share the same fixture and so the same set-up and teardown.
 */
#include "ui/main/MainWindow.h"
#include "TestHome.h"
#include "UiTestSupport.h"
#include "platform/StringTable.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/StaticControl.h"
#include "settings/ProfileKeys.h"
#include "support/CaseName.h"
#include "ui/main/MainWindowIds.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>

namespace {

using platform::ui::ControlKind;
namespace id = ui::id;

class MainWindowTest : public testing::Test {
protected:
    // Opens the window on the profile as the test has written it.
    ui::MainWindow& Open() {
        // A second call in one test would destroy the first window and leave the reference
        // returned earlier dangling, so each test opens its window once.
        window_ = std::make_unique<ui::MainWindow>();
        window_->Create();
        return *window_;
    }
    void TearDown() override {
        // The pointer is null when a test has already destroyed the window itself, as
        // DestructionStoresShowAllPorts does. Otherwise the prompt timer, which runs whenever no
        // model is stored, is stopped before the window goes.
        if (window_)
            window_->KillTimer(ui::MainWindow::kModelPromptTimer);
        window_.reset();
    }

    // Declared before window_ and therefore destroyed after it. The window still writes settings
    // in its destructor, so this order must stay.
    TestHome home_;
    std::unique_ptr<ui::MainWindow> window_;
};

TEST_F(MainWindowTest, EveryControlOfTheTemplateExistsWithItsIdAndKind) {
    ui::MainWindow& window = Open();
    const auto& controls = window.Controls();
    ASSERT_EQ(controls.size(), 63u);
    std::set<int> ids;
    for (const auto& [entry, widget] : controls) {
        SCOPED_TRACE(entry->Id);
        // Entries with id -1 have no id of their own to look up, so neither the uniqueness check
        // nor the lookup can apply to them. Their kind is still checked below.
        if (entry->Id != -1) {
            EXPECT_TRUE(ids.insert(entry->Id).second) << "duplicate id";
            EXPECT_EQ(window.Control(entry->Id), widget);
        }
        switch (entry->Kind) {
        case ControlKind::RadioButton:
            EXPECT_TRUE(qobject_cast<QRadioButton*>(widget));
            break;
        case ControlKind::CheckBox:
            // A push-like check box is built as a checkable QPushButton and not as a QCheckBox, so
            // the style bit decides which class to expect.
            if (entry->Style & platform::ui::kPushLike)
                EXPECT_TRUE(qobject_cast<QPushButton*>(widget)->isCheckable());
            else
                EXPECT_TRUE(qobject_cast<QCheckBox*>(widget));
            break;
        case ControlKind::PushButton:
            EXPECT_TRUE(qobject_cast<QPushButton*>(widget));
            break;
        case ControlKind::DropList:
            EXPECT_TRUE(qobject_cast<QComboBox*>(widget));
            break;
        case ControlKind::ListBox:
            EXPECT_TRUE(qobject_cast<QListWidget*>(widget));
            break;
        case ControlKind::Edit:
            EXPECT_TRUE(qobject_cast<QLineEdit*>(widget));
            break;
        case ControlKind::Trackbar:
            EXPECT_TRUE(qobject_cast<QSlider*>(widget));
            break;
        // Every kind not named above, group boxes among them, is drawn by the one StaticControl
        // class.
        default:
            EXPECT_TRUE(qobject_cast<platform::ui::StaticControl*>(widget));
        }
    }
    EXPECT_EQ(window.Control(4711), nullptr);
}

TEST_F(MainWindowTest, TextsAreTheTemplatesButWhereInitializationReplacesThem) {
    ui::MainWindow& window = Open();
    for (const auto& [entry, widget] : window.Controls()) {
        // Lists and the slider show items or a position instead of the template's text, and a
        // control with id -1 cannot be asked for its text by id.
        if (entry->Id == -1 || entry->Kind == ControlKind::DropList ||
            entry->Kind == ControlKind::ListBox || entry->Kind == ControlKind::Trackbar)
            continue;
        SCOPED_TRACE(entry->Id);
        std::string expected = entry->Text;
        if (entry->Id == id::kInfo)
            expected = ""; // InfoText
        else if (entry->Id == id::kFeedRate)
            expected = "4mm/s"; // the first preset, applied after the first material
        else if (entry->Id == id::kExpandButton)
            expected = "<<"; // expanded
        EXPECT_EQ(window.ItemText(entry->Id), expected);
    }
    EXPECT_EQ(window.Caption(), "Velmora Spooler for Tarnby Engraving Machines");
    auto* models = window.ControlAs<QComboBox>(id::kModelList);
    QStringList items;
    for (int i = 0; i < models->count(); ++i)
        items << models->itemText(i);
    // The order counts as much as the names, because the position is what gets stored as the
    // machine type: a stored 3 has to come up as BL-30. Inserting a model in the middle would
    // change the meaning of profiles already written.
    EXPECT_EQ(items.join(','), QStringLiteral("ZK-9,ZK-7,BL-40,BL-30,BL-25,BL-10,BL-LOOP"));
    EXPECT_EQ(window.ControlAs<QComboBox>(id::kMaterialList)->itemText(4),
              QStringLiteral("Diamond Drag"));
}

TEST_F(MainWindowTest, HiddenControlsAndControlsBelowTheVisibleArea) {
    ui::MainWindow& window = Open();
    window.show();
    const std::set<int> hidden = {id::kShowAllPortsCheck, id::kAddPreset, id::kDeletePreset,
                                  id::kSavePreset};
    for (const auto& [entry, widget] : window.Controls()) {
        SCOPED_TRACE(entry->Id);
        // The "Machine Control" frame is picked out by kind and text together, while the other
        // hidden controls are known by their ids.
        bool shouldHide =
            hidden.count(entry->Id) > 0 ||
            (entry->Kind == ControlKind::GroupBox && std::string(entry->Text) == "Machine Control");
        EXPECT_EQ(widget->isVisible(), !shouldHide);
    }
    // Below the 337-unit client area: they exist, are visible and enabled
    // to the window system, and are never seen.
    for (int below : {id::kCuttingPicture, id::kViseCuttingRadio, id::kMaterialList, id::kOpen,
                      id::kRemove, id::kSaveAs}) {
        SCOPED_TRACE(below);
        QWidget* widget = window.Control(below);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(widget->isEnabled());
        // Qt's isVisible() does not consider clipping by the parent, so it stays true for a
        // control outside the window's rectangle. Only the position shows that it is out of sight:
        // its top edge is at or below the window's bottom.
        EXPECT_GE(widget->y(), window.height());
    }
}

TEST_F(MainWindowTest, GeometryIsTheTemplatesInDialogUnits) {
    ui::MainWindow& window = Open();
    const platform::ui::BaseUnits& units = window.Units();
    EXPECT_GT(units.Cx, 0);
    EXPECT_GT(units.Cy, 0);
    // A vertical dialog unit is an eighth of the base height and a horizontal one a quarter of the
    // base width, hence the divisors 8 and 4.
    EXPECT_EQ(window.height(), platform::ui::MulDiv(337, units.Cy, 8));
    QRect transmit = window.ControlRect(id::kTransmit);
    EXPECT_EQ(transmit.x(), platform::ui::MulDiv(270, units.Cx, 4));
    EXPECT_EQ(transmit.y(), platform::ui::MulDiv(265, units.Cy, 8));
    // QRect::right() is the last pixel inside, so 1 is added to get the edge. With a base width of
    // 8, the left edge is 270 * 8 / 4 = 540 and the right edge 340 * 8 / 4 = 680, while right()
    // itself gives 679.
    EXPECT_EQ(transmit.right() + 1, platform::ui::MulDiv(340, units.Cx, 4));
    EXPECT_EQ(transmit.bottom() + 1, platform::ui::MulDiv(330, units.Cy, 8));
}

TEST_F(MainWindowTest, TabGoesThroughTheWindowInTheOperatorsOrderOverWhatCannotBeSeen) {
    ui::MainWindow& window = Open();
    window.show();
    QApplication::setActiveWindow(&window);
    // Without an active window QApplication::focusWidget() is null, and the key clicks below would
    // have no receiver.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::focusWidget(), window.Control(id::kNcDataList))
        << "the window opens on the job, not in the feed rate edit";
    // Left column, steps 1. to 5. (a radio group at its checked button), the
    // port, the NC data and "View", "7. Transmit", then the right-hand
    // column. Hidden controls (the preset editing buttons, "Show All") and
    // those below the visible area (the material list, Open..., Save as...
    // and Remove) are skipped.
    const std::vector<int> expected = {
        1049, 1040, 1051, 1016, 1036, 1039, 1004, 1034, 1033, 1001,
        1011, 1013, 1014, 1002, 1030, 1031, 1029, 1026, 1046, 2,
    };
    window.Control(id::kModelList)->setFocus();
    std::vector<int> visited;
    // The focus is noted before each Tab, so the list starts with the model list itself. Twenty
    // presses for twenty stops then bring the focus back to the start, which the wrap-around check
    // relies on.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        visited.push_back(QApplication::focusWidget()->property("controlId").toInt());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(QApplication::focusWidget(), window.Control(expected.front())) << "wraps around";
    std::vector<int> back;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Here the key comes first and the focus is noted afterwards, each time at the front of
        // the list. The first press goes from the model list to control 2 and the last one returns
        // to the model list, so the result reads in forward order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back.insert(back.begin(), QApplication::focusWidget()->property("controlId").toInt());
    }
    EXPECT_EQ(back, expected) << "Shift+Tab goes the same way back";
    // Narrowed, the window cuts off its right-hand column: Tab goes from
    // ">>" back to the start.
    window.PressButton(id::kExpandButton);
    // The window opens expanded with this button checked, so one press unchecks it and narrows the
    // window. If that failed, the Tab check below would be testing the wide layout.
    ASSERT_FALSE(window.IsButtonChecked(id::kExpandButton));
    window.Control(id::kExpandButton)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.Control(id::kModelList));
}

TEST_F(MainWindowTest, TabSkipsDisabledControlsAndReachesARadioGroupWhoseFirstButtonIsHidden) {
    ui::MainWindow& window = Open();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.ShowItem(id::kViseFlatRadio, false);
    // Flat is checked by the first preset, and Tab prefers a group's checked button. With none
    // checked it has to search by position: Flat is hidden, Cutting lies below the visible area,
    // so Rotary is the first one left.
    window.CheckButton(id::kViseFlatRadio, 0);
    window.CheckButton(id::kViseRotaryRadio, 0);
    window.EnableItem(id::kCoolantCheck, false);
    window.Control(id::kEditPreset)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.Control(id::kViseRotaryRadio))
        << "the group's first available button that can be seen";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->property("controlId").toInt(), id::kMethodCuttingRadio)
        << "the disabled coolant check box is skipped";
}

struct MnemonicCase {
    const char* Name;
    QKeyCombination Key;
    int Focused; // the control that has the focus afterwards
};

void PrintTo(const MnemonicCase& c, std::ostream* out) { *out << c.Name; }

class MainWindowMnemonics : public MainWindowTest,
                            public testing::WithParamInterface<MnemonicCase> {};

TEST_P(MainWindowMnemonics, AltWithTheStepsNumberFocusesTheStep) {
    ui::MainWindow& window = Open();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The keys go to whatever has the focus, as an operator's would. Step 3 is the case to watch:
    // the first preset chooses cutting, so Alt+3 must land on that checked button, 1039, and not
    // simply on the group's first one.
    QTest::keyClick(QApplication::focusWidget(), GetParam().Key.key(),
                    GetParam().Key.keyboardModifiers());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->property("controlId").toInt(), GetParam().Focused);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Steps, MainWindowMnemonics,
    testing::Values(MnemonicCase{"ViseSelection", Qt::ALT | Qt::Key_1, 1016},
                    MnemonicCase{"Coolant", Qt::ALT | Qt::Key_2, 1036},
                    MnemonicCase{"MethodAtItsCheckedButton", Qt::ALT | Qt::Key_3, 1039},
                    MnemonicCase{"SurfaceMeasurement", Qt::ALT | Qt::Key_4, 1004},
                    MnemonicCase{"FeedRate", Qt::ALT | Qt::Key_5, 1034},
                    MnemonicCase{"NcData", Qt::ALT | Qt::Key_6, 1011}),
    [](const testing::TestParamInfo<MnemonicCase>& info) { return std::string(info.param.Name); });
// clang-format on

TEST_F(MainWindowTest, ArrowKeysPassOverTheViseCuttingButtonOutOfSight) {
    BoxRecorder boxes; // each vise tells the machine, and there is no port
    ui::MainWindow& window = Open();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The vise chosen after each key, from "Flat": never "Cutting" (1),
    // whose button lies below the visible area.
    struct Step {
        Qt::Key Key;
        int From;
        int Vise;
    };
    window.Control(id::kViseFlatRadio)->setFocus();
    // Each step starts at the button the one before it reached, so the order of the rows matters.
    // Down from Flat (0) jumps over 1 to 2, Down from Inside (3) wraps to 0, and Up from Rotary
    // (2) jumps over 1 back to 0.
    for (const Step& step :
         {Step{Qt::Key_Down, id::kViseFlatRadio, 2}, Step{Qt::Key_Right, id::kViseRotaryRadio, 3},
          Step{Qt::Key_Down, id::kViseInsideRadio, 0}, Step{Qt::Key_Up, id::kViseFlatRadio, 3},
          Step{Qt::Key_Left, id::kViseInsideRadio, 2}, Step{Qt::Key_Up, id::kViseRotaryRadio, 0}}) {
        QTest::keyClick(window.Control(step.From), step.Key);
        window.ReadControls();
        EXPECT_EQ(window.ViseIndex, step.Vise) << "from " << step.From;
        EXPECT_TRUE(QApplication::focusWidget()->isVisibleTo(&window));
        // Visibility alone would also pass for the Cutting button, which counts as visible below
        // the client area. The overlap with the window's rectangle is what rules it out.
        EXPECT_TRUE(window.rect().intersects(QApplication::focusWidget()->geometry()));
    }
}

struct RadioCase {
    const char* Name;
    // A pointer to member lets one test body serve all three groups: window.*c.Field is ViseIndex,
    // MethodIndex or MeasureIndex, depending on the row.
    int ui::MainWindow::*Field;
    std::vector<int> Buttons; // by position
};

void PrintTo(const RadioCase& c, std::ostream* os) { *os << c.Name; }

class RadioPositions : public MainWindowTest, public testing::WithParamInterface<RadioCase> {};

TEST_P(RadioPositions, WriteChecksExactlyThePositionAndReadGivesItBack) {
    ui::MainWindow& window = Open();
    const RadioCase& c = GetParam();
    // Starts at -1, the value for no button checked: writing it must clear the whole group, and
    // reading must give -1 back.
    for (int position = -1; position < static_cast<int>(c.Buttons.size()); ++position) {
        SCOPED_TRACE(position);
        window.*c.Field = position;
        window.WriteControls();
        for (std::size_t k = 0; k < c.Buttons.size(); ++k)
            EXPECT_EQ(window.IsButtonChecked(c.Buttons[k]), static_cast<int>(k) == position);
        // 99 is no position in any of the groups, so a ReadControls() that left the field alone
        // could not pass by keeping the value just written.
        window.*c.Field = 99;
        window.ReadControls();
        EXPECT_EQ(window.*c.Field, position);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Groups, RadioPositions,
    testing::Values(RadioCase{"Vise",
                              &ui::MainWindow::ViseIndex,
                              {id::kViseFlatRadio, id::kViseCuttingRadio, id::kViseRotaryRadio, id::kViseInsideRadio}},
                    RadioCase{"Method",
                              &ui::MainWindow::MethodIndex,
                              {id::kMethodEngravingRadio, id::kMethodCuttingRadio}},
                    RadioCase{"Measure",
                              &ui::MainWindow::MeasureIndex,
                              {id::kMeasureNoneRadio, id::kMeasureHeightRadio, id::kMeasureSlopeRadio}}),
    CaseName());
// clang-format on

TEST_F(MainWindowTest, ScreenOrderOfRadioButtonsDiffersFromTheirPositions) {
    ui::MainWindow& window = Open();
    auto x = [&](int control) { return window.ControlRect(control).x(); };
    // A field holds the position in the group, not the place on the screen. Cutting is 1 but
    // stands left of Engraving, which is 0, and None is 0 but stands rightmost of the three
    // measurements. Code that numbered the buttons from left to right would swap their meanings.
    EXPECT_LT(x(id::kMethodCuttingRadio), x(id::kMethodEngravingRadio));
    EXPECT_LT(x(id::kMeasureHeightRadio), x(id::kMeasureSlopeRadio));
    EXPECT_LT(x(id::kMeasureSlopeRadio), x(id::kMeasureNoneRadio));
}

TEST_F(MainWindowTest, ClickingARadioButtonClearsTheOthersOfItsGroupOnly) {
    BoxRecorder boxes; // each vise tells the machine, and there is no port
    ui::MainWindow& window = Open();
    // 0 differs from the 1 that the first preset sets, so finding 0 at the end proves that the
    // vise clicks left this group alone. WriteControls() is needed because ReadControls() would
    // otherwise fetch the old 1 from the buttons.
    window.MethodIndex = 0;
    window.WriteControls();
    window.ControlAs<QRadioButton>(id::kViseRotaryRadio)->click();
    window.ControlAs<QRadioButton>(id::kViseInsideRadio)->click();
    window.ControlAs<QRadioButton>(id::kViseInsideRadio)->click(); // stays checked
    window.ReadControls();
    EXPECT_EQ(window.ViseIndex, 3);
    EXPECT_EQ(window.MethodIndex, 0);
}

TEST_F(MainWindowTest, OpensExpandedByDefaultAndTogglesWidthAndStoredValue) {
    ui::MainWindow& window = Open();
    // The window's width follows from its controls: it ends one margin past the right edge of
    // Close when expanded, and one margin past the expand button when collapsed.
    const int expanded = window.ControlRect(id::kClose).right() + 1 + ui::MainWindow::kExpandMargin;
    const int collapsed =
        window.ControlRect(id::kExpandButton).right() + 1 + ui::MainWindow::kExpandMargin;
    const int height = window.height();
    EXPECT_EQ(window.width(), expanded);
    EXPECT_EQ(window.IsButtonChecked(id::kExpandButton), 1);
    // The default of -5 is neither of the two stored states, so a key that was never written shows
    // up as -5. Getting 1 means that opening the window already stores the expanded state.
    EXPECT_EQ(settings::ReadInt(settings::kExpand, -5), 1);

    struct Step {
        int Width;
        const char* Caption;
        int Stored;
    } steps[] = {{collapsed, ">>", 0}, {expanded, "<<", 1}, {collapsed, ">>", 0}};
    for (const Step& step : steps) {
        window.PressButton(id::kExpandButton);
        EXPECT_EQ(window.width(), step.Width);
        EXPECT_EQ(window.height(), height);
        EXPECT_EQ(window.ItemText(id::kExpandButton), step.Caption);
        EXPECT_EQ(settings::ReadInt(settings::kExpand, -5), step.Stored);
    }
}

TEST_F(MainWindowTest, StoredCollapsedStateIsRestored) {
    // Has to be written before Open(), because the width is settled during creation.
    EXPECT_TRUE(settings::WriteInt(settings::kExpand, 0));
    ui::MainWindow& window = Open();
    EXPECT_EQ(window.width(),
              window.ControlRect(id::kExpandButton).right() + 1 + ui::MainWindow::kExpandMargin);
    EXPECT_EQ(window.ItemText(id::kExpandButton), ">>");
}

TEST_F(MainWindowTest, FirstStartPromptsForTheModelAfterItsTimer) {
    ui::MainWindow& window = Open();
    window.show();
    auto* models = window.ControlAs<QComboBox>(id::kModelList);
    EXPECT_EQ(models->currentIndex(), -1);
    EXPECT_EQ(window.ModelIndex, -1);
    ASSERT_TRUE(window.IsTimerRunning(ui::MainWindow::kModelPromptTimer));
    EXPECT_EQ(window.TimerInterval(ui::MainWindow::kModelPromptTimer), 1500);
    EXPECT_EQ(window.TimerInterval(ui::MainWindow::kPortWatchTimer), 1000);

    BoxRecorder boxes;
    // Starts as true so that the check for false below can only pass if the callback ran and found
    // the list closed.
    bool listOpenWhileBoxShown = true;
    boxes.OnBox([&](const platform::MessageBoxRequest&) {
        listOpenWhileBoxShown = models->view()->isVisible();
    });
    // Runs the timer's handler at once instead of waiting out its 1500 ms, and returns false if
    // there was no such timer to fire.
    ASSERT_TRUE(window.FireTimer(ui::MainWindow::kModelPromptTimer));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, "Select 'Machine Model' first.");
    EXPECT_EQ(boxes.Requests()[0].Caption, "velmora");
    EXPECT_EQ(boxes.Requests()[0].Icon, platform::BoxIcon::Warning);
    EXPECT_EQ(boxes.Requests()[0].Buttons, platform::BoxButtons::Ok);
    EXPECT_FALSE(listOpenWhileBoxShown);
    EXPECT_TRUE(models->view()->isVisible()) << "the model list opens after the box";
    EXPECT_FALSE(window.IsTimerRunning(ui::MainWindow::kModelPromptTimer)) << "fires once";
    // Closes the popup the handler opened, so that it is not left standing when the window is torn
    // down.
    models->hidePopup();
}

TEST_F(MainWindowTest, StoredModelIsShownAndNoPromptIsScheduled) {
    EXPECT_TRUE(settings::WriteInt(settings::kMachineType, 3));
    // No port in this test's world: the port list reports it.
    BoxRecorder boxes;
    // With a model stored, the port list is filled during creation and its box comes up right
    // here, so the recorder must already exist.
    ui::MainWindow& window = Open();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, platform::LoadString(102));
    EXPECT_EQ(window.ModelIndex, 3);
    EXPECT_EQ(window.ItemText(id::kModelList), "BL-30");
    EXPECT_FALSE(window.IsTimerRunning(ui::MainWindow::kModelPromptTimer));
}

TEST_F(MainWindowTest, ChoosingAModelStoresIt) {
    ui::MainWindow& window = Open();
    auto* models = window.ControlAs<QComboBox>(id::kModelList);
    models->setCurrentIndex(2);
    BoxRecorder boxes; // no port: the refilled list reports it
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user. The test emits it by hand to reach the window's handler.
    emit models->activated(2);
    EXPECT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(window.ModelIndex, 2);
    EXPECT_EQ(settings::ReadInt(settings::kMachineType), 2);
}

TEST_F(MainWindowTest, FieldsStartAsTheTableSays) {
    EXPECT_TRUE(settings::WriteInt(settings::kShowAllPorts, 1));
    ui::MainWindow& window = Open();
    EXPECT_EQ(window.ShowAllPorts, 1);
    // The first preset of a new "material.ini" is applied.
    EXPECT_EQ(window.ViseIndex, 0);
    // The method counts from 0, so 1 is cutting, the method of the first preset.
    EXPECT_EQ(window.MethodIndex, 1);
    EXPECT_EQ(window.CoolantOn, 1);
    EXPECT_EQ(window.FeedRateText, "4mm/s");
    EXPECT_EQ(window.ControlAs<QSlider>(id::kFeedSlider)->value(), 4);
    EXPECT_EQ(window.PresetType, -1);
    EXPECT_EQ(window.RingSize, 0.0);
    EXPECT_EQ(window.Initialized, 1);
    EXPECT_EQ(window.UserData(), 0x53504C52u);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.PortList.Count(), 0) << "no model, no ports";
    // "/ncdata.dat" is 11 characters long, so this compares the file name and the separator before
    // it, whatever folder comes first.
    EXPECT_EQ(window.SpoolFile.substr(window.SpoolFile.size() - 11), "/ncdata.dat");
    // Sized in points, so that it grows with the screen's DPI.
    EXPECT_GT(window.ControlAs<QListWidget>(id::kPresetList)->font().pointSizeF(), 0.0);
    // Qt reports a pixel size of -1 for a font whose size was set in points.
    EXPECT_EQ(window.ControlAs<QListWidget>(id::kPresetList)->font().pixelSize(), -1);
}

TEST_F(MainWindowTest, DestructionStoresShowAllPorts) {
    EXPECT_TRUE(settings::WriteInt(settings::kShowAllPorts, 1));
    Open();
    // Only the field changes, since WriteControls() is not called. Destruction takes the value
    // from the check box; if it stored the field as it stands, 0 would be read below.
    window_->ShowAllPorts = 0; // the check box still says 1
    window_.reset();
    EXPECT_EQ(settings::ReadInt(settings::kShowAllPorts), 1);
}

TEST_F(MainWindowTest, EditPresetShowsTheEditingButtonsForGood) {
    ui::MainWindow& window = Open();
    window.show();
    // The change goes one way: the pressed button disappears as the three editing buttons take its
    // place.
    window.PressButton(id::kEditPreset);
    for (int button : {id::kAddPreset, id::kDeletePreset, id::kSavePreset})
        EXPECT_TRUE(window.Control(button)->isVisible());
    EXPECT_FALSE(window.Control(id::kEditPreset)->isVisible());
}

TEST_F(MainWindowTest, WindowMenuOffersAboutOnAFreeAreaAndOpensTheAboutBox) {
    ui::MainWindow& window = Open();
    window.show();
    QAction* about = nullptr;
    for (QAction* action : window.SystemMenu()->actions())
        if (action->data().toUInt() == platform::ui::IDM_ABOUTBOX)
            about = action;
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text().toStdString(), platform::LoadString(101));

    // On a key, wherever the focus is.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (QKeyCombination key :
         {QKeyCombination(Qt::SHIFT, Qt::Key_F10), QKeyCombination(Qt::ALT, Qt::Key_Space)}) {
        // Fetched anew for each key, because opening and closing the menu can move the activation
        // and the focus. That is also why the window is activated again at the end of each round.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
        EXPECT_TRUE(window.SystemMenu()->isVisible());
        window.SystemMenu()->hide();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // And on a right click on the window's background.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, window.height() - 2),
                            window.mapToGlobal(QPoint(2, window.height() - 2)));
    // The point lies 2 pixels from the bottom left corner, on the bare background, and the event
    // is sent straight to the window. sendEvent() returns only after it has been handled, so the
    // menu can be checked at once.
    QApplication::sendEvent(&window, &click);
    EXPECT_TRUE(window.SystemMenu()->isVisible());
    window.SystemMenu()->hide();

    int opened = 0;
    std::string target;
    // Must be in place before the action is triggered, as the About box is modal and the callback
    // is what closes it. The id and link text are copied out here because the dialog is at hand
    // only inside the callback.
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        opened = dialog.Template().Id;
        target = dialog.ItemText(1052);
        dialog.PressButton(1);
        return 1;
    });
    about->trigger();
    EXPECT_EQ(opened, 100);
    EXPECT_EQ(target, window.ItemText(id::kWebLink));
}

// The rows sit on both sides of each limit: 2 and 3, 6 and 7, 10 and 11. The unit may be missing,
// and a text without a number, such as "abc", is shown like the slowest range.
struct IndicatorCase {
    const char* Name;
    const char* Text;
    QColor Fill;
    const char* Label;
};

void PrintTo(const IndicatorCase& c, std::ostream* os) { *os << c.Name; }

class SpeedIndicator : public MainWindowTest, public testing::WithParamInterface<IndicatorCase> {};

// The whole rectangle: filled in the colour, the label in black in the
// dialog font, centred on one line, over the frame.
TEST_P(SpeedIndicator, FillAndLabelFollowTheFeedRateText) {
    const IndicatorCase& c = GetParam();
    ui::MainWindow& window = Open();
    window.SetItemText(id::kFeedRate, c.Text);
    QWidget* indicator = window.Control(id::kSpeedIndicator);
    // grab() paints the indicator afresh, so the new text is in the picture without waiting for a
    // paint event. Both images use RGB32, so comparing them is a plain comparison of colours.
    const QImage shown = indicator->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(shown.size(), QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is compared, since painting must be
        // finished by then.
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), c.Fill);
        painter.setFont(platform::ui::SystemFont());
        painter.setPen(Qt::black);
        painter.drawText(expected.rect(), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromLatin1(c.Label));
    }
    EXPECT_EQ(shown.pixelColor(1, 1), c.Fill) << "a corner, clear of the label";
    EXPECT_TRUE(shown == expected) << "the label \"" << c.Label << "\" on the fill";
    QImage fillOnly(shown.size(), QImage::Format_RGB32);
    fillOnly.fill(c.Fill);
    // Guards against an empty drawing: if neither image had received any text, for instance for
    // want of a usable font, they would still be equal above.
    EXPECT_FALSE(shown == fillOnly) << "a label is drawn at all";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, SpeedIndicator,
    testing::Values(IndicatorCase{"SteadyUpTo2", "2mm/s", QColor(255, 255, 0), "Steady"},
                    IndicatorCase{"SteadyWithoutANumber", "abc", QColor(255, 255, 0), "Steady"},
                    IndicatorCase{"NormalFrom3", "3mm/s", QColor(0, 255, 0), "Normal"},
                    IndicatorCase{"NormalUpTo6WithoutUnit", "6", QColor(0, 255, 0), "Normal"},
                    IndicatorCase{"FastFrom7", "7mm/s", QColor(255, 128, 0), "Fast"},
                    IndicatorCase{"FastUpTo10WithoutUnit", "10", QColor(255, 128, 0), "Fast"},
                    IndicatorCase{"VeryFastFrom11", "11mm/s", QColor(255, 0, 0), "Very Fast"},
                    IndicatorCase{"VeryFastAt32", "32", QColor(255, 0, 0), "Very Fast"}),
    CaseName());
// clang-format on

TEST_F(MainWindowTest, EscapeAndCloseEndTheWindowWithCancelButEnterDoesNot) {
    ui::MainWindow& window = Open();
    window.show();
    // Return in an edit would press the default button of an ordinary dialog. Here the window has
    // to stay open, and only Escape ends it, with 2, the cancel result.
    QTest::keyClick(window.Control(id::kFeedRate), Qt::Key_Return);
    EXPECT_FALSE(window.HasEnded());
    QTest::keyClick(window.Control(id::kFeedRate), Qt::Key_Escape);
    EXPECT_TRUE(window.HasEnded());
    EXPECT_EQ(window.Result(), 2);
}

} // namespace

namespace {

// The controls whose text does not fit them: the widest line of each button,
// check box, radio button and label against its width (less a check box's or
// radio button's indicator), in the control's own font.
std::vector<std::string> ClippedTexts(const platform::ui::Dialog& window) {
    std::vector<std::string> clipped;
    for (const auto& [entry, widget] : window.Controls()) {
        // isHidden() is true only for controls hidden explicitly, so those below the visible area
        // are still measured. Entries with id -1 are left out, as their text is fetched by id.
        if (widget->isHidden() || entry->Id == -1)
            continue;
        const bool indicator =
            qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
        const bool text = indicator || qobject_cast<QPushButton*>(widget) ||
                          qobject_cast<platform::ui::StaticControl*>(widget);
        if (!text)
            continue;
        // The '&' marks the mnemonic and takes up no width when drawn, so counting it would make
        // texts look wider than they are.
        const QString shown =
            QString::fromUtf8(window.ItemText(entry->Id)).remove(QLatin1Char('&'));
        int room = widget->width();
        // The label gets only what the indicator and the gap beside it leave. In a check box 80
        // pixels wide with an indicator of 13 and a gap of 6, that is 61 pixels.
        if (indicator)
            room -= widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) +
                    widget->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget);
        const QFontMetrics metrics(widget->font());
        // Each line is measured on its own, as a text with line breaks needs only the width of its
        // widest line. Empty lines are skipped, because their width of 0 would still exceed a
        // negative room.
        for (const QString& line : shown.split(QRegularExpression(QStringLiteral("\r?\n"))))
            if (metrics.horizontalAdvance(line) > room && line.size() > 0)
                clipped.push_back(std::to_string(entry->Id) + " \"" + line.toStdString() + "\"");
    }
    return clipped;
}

} // namespace

TEST_F(MainWindowTest, EveryTextFitsItsControl) {
    ui::MainWindow& window = Open();
    window.show();
    // Comparing with an empty list, not just its size, makes a failure print the id and text of
    // each clipped control.
    EXPECT_EQ(ClippedTexts(window), std::vector<std::string>{});
}
