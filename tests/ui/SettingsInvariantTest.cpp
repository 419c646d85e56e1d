// What the window shows is what is sent. Random sequences of operator actions
// (model, preset, vise, method, coolant, measurement, slider keys, clicks and
// drags, typed feed texts, flat and ring NC data, the Option dialog's dwell
// times and model) drive the real main window; then "7. Transmit" sends to
// the virtual engraver, which must receive exactly what `velmora-job build`
// makes of the settings read back from the controls, and no option the
// window hides or greys may be chosen. Each seed stands for one run of the
// program. A failing seed prints its actions.
//
// The suite runs kSeedBlocks x kSeedsPerBlock seeds; a longer run sets
// VELMORA_INVARIANT_SEEDS (and optionally VELMORA_INVARIANT_FIRST_SEED).

#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"

#include "job/JobFields.h"
#include "job/JobSettings.h"
#include "nc/NcModalState.h"
#include "platform/LeadingNumber.h"
#include "platform/WindowMessages.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Notifications.h"
#include "settings/ProfileKeys.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/main/ExitAfterTransmit.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace id = ui::id;

constexpr int kSeedBlocks = 8;
constexpr int kSeedsPerBlock = 40;

constexpr char kFeedRangeText[] = "Enter a feed rate from 1 to 32 mm/s.";
constexpr char kNoPortText[] =
    "No communication port is found.\r\n\r\nCheck connection to engraver.";

// NC data files as a CAM program writes them: the job fields, then the NC text.
struct NcFixture {
    const char* Name;
    const char* Bytes;
};
constexpr NcFixture kNcFixtures[] = {
    {"plate.dat", "^40x15 FT1 50 0 0\r\n%\r\nG90\r\nG00 X0 Y0\r\nG01 X10 Y5 F100\r\nG01 X20 "
                  "Y10\r\nG02 X30 Y0 I5 J-5\r\nG00 X0 Y0\r\nM30\r\n"},
    {"tag.dat", "^30x12 FT2 60 0 0\r\nG00 X2 Y2\r\nG01 X28 Y2 F300\r\nG01 X28 Y10\r\nG01 X2 "
                "Y10\r\nM30\r\n"},
    // The start is cut twice: the first point recorded never counts for the
    // extents, whose centre the ring's angles turn about.
    {"ring.dat", "^ring TR 57 1 18.2\r\nG00 X1 Y1\r\nG01 X1 Y1 F200\r\nG01 X1 Y4\r\nG01 X20 "
                 "Y4\r\nG01 X40 Y2\r\nM30\r\n"},
    {"band.dat", "^band TR 60.5 2 19.25\r\nG00 X3 Y0\r\nG01 X9 Y3 F150\r\nG03 X15 Y0 I3 "
                 "J-3\r\nM30\r\n"},
};

const char* const kFeedTexts[] = {"20", "20mm/s", "5",    "abc",    "0",   "1.5 mm", "",
                                  "32", "99",     "0.5",  "12mm/s", "7",   "16",     "2mm",
                                  "1",  "8.9",    "mm/s", "24",     "x20", "3 "};
const char* const kDwellTexts[] = {"0", "1.5", "0.25", "2", "1.234567", "0.001"};

// The direct commands that may reach the machine before the job (each with
// its zero byte): the vise commands of the window, and the empty one.
const char* const kViseCommands[] = {"!VA;", "!VA0;", "!VA1;", "!VB0;", "!VB1;", ""};

bool IsDirectCommands(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\0', at);
        if (end == std::string::npos)
            return false;
        const std::string command = bytes.substr(at, end - at);
        bool known = false;
        for (const char* k : kViseCommands)
            known = known || command == k;
        if (!known)
            return false;
        at = end + 1;
    }
    return true;
}

// A command's progress window lives (and may wait for its port) until its
// command has gone out.
bool AnyProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<ui::ProgressWindow*>(widget))
            return true;
    return false;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The settings as the operator sees them on the screen.
struct ShownSettings {
    int Model = -1;
    int Vise = -1;
    int Measure = -1;
    int Method = -1;
    int Coolant = 0;
    std::string Feed;
    std::string RingSize = "0";
    std::string RingDiameter = "0";
    std::string DwellOn = "0";
    std::string DwellOff = "0";
    std::string NcText;
    int NcFirstLine = 1; // the line of its file the NC text begins on
    bool HasNcData = false;
    std::vector<std::string> HiddenChoices; // checked options that cannot be seen or used
    bool GreyedVise = false;                // the checked vise is greyed or hidden

    std::string Describe() const {
        std::ostringstream out;
        out << "model " << Model << ", vise " << Vise << ", measure " << Measure << ", method "
            << Method << ", coolant " << Coolant << ", feed " << Quoted(Feed) << ", ring "
            << RingSize << "/" << RingDiameter << ", dwell " << DwellOn << "/" << DwellOff;
        return out.str();
    }
};

// A value of the information panel ("Plate Size: 57\r\n").
std::string InfoValue(const std::string& info, const std::string& label) {
    std::size_t at = info.find(label);
    if (at == std::string::npos)
        return "";
    at += label.size();
    return info.substr(at, info.find("\r\n", at) - at);
}

class Session {
public:
    Session(std::uint32_t seed, SerialTestFolders& folders) : random_(seed), folders_(folders) {}

    std::mt19937& Random() { return random_; }
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    bool Chance(int percent) { return Pick(100) < percent; }
    void Note(const std::string& action) { actions_.push_back(action); }
    const std::vector<std::string>& Actions() const { return actions_; }

    ui::MainWindow& Window() { return *window_; }

    void Open() {
        window_ = std::make_unique<ui::MainWindow>();
        platform::ui::Dialog::SetApplicationMainWindow(window_.get());
        window_->Create();
        window_->KillTimer(ui::MainWindow::kModelPromptTimer);
        window_->KillTimer(ui::MainWindow::kPortWatchTimer);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void Close() {
        platform::ui::Dialog::SetApplicationMainWindow(nullptr);
        window_.reset();
    }

    // A control the operator can reach with the mouse: shown, enabled and
    // inside the window.
    bool Reachable(int control) {
        QWidget* widget = window_->Control(control);
        return widget && widget->isVisibleTo(window_.get()) && widget->isEnabled() &&
               window_->rect().contains(widget->geometry());
    }
    void Click(QWidget* widget, QPoint at = QPoint(-1, -1)) {
        if (at.x() < 0)
            at = widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Radio buttons and check boxes take a click on their box.
    void ClickBox(int control) {
        QWidget* widget = window_->Control(control);
        Click(widget, QPoint(6, widget->height() / 2));
    }

    std::string FixturePath(const NcFixture& fixture) {
        const std::string path = folders_.Home().File(fixture.Name);
        std::ofstream(path, std::ios::binary) << fixture.Bytes;
        return path;
    }

    void RandomAction();
    ShownSettings ReadShown();

private:
    std::mt19937 random_;
    SerialTestFolders& folders_;
    std::unique_ptr<ui::MainWindow> window_;
    std::vector<std::string> actions_;
};

void Session::RandomAction() {
    ui::MainWindow& w = *window_;
    auto* slider = w.ControlAs<QSlider>(id::kFeedSlider);
    switch (Pick(12)) {
    case 0: {
        const int model = Pick(job::kModelCount);
        Note("choose model " + std::string(job::kModelNames[model]));
        auto* models = w.ControlAs<QComboBox>(id::kModelList);
        models->setCurrentIndex(model);
        emit models->activated(model);
        break;
    }
    case 1: {
        auto* presets = w.ControlAs<QListWidget>(id::kPresetList);
        if (presets->count() == 0)
            break;
        const int row = Pick(presets->count());
        Note("click preset " + Quoted(presets->item(row)->text().toStdString()));
        presets->scrollToItem(presets->item(row));
        Click(presets->viewport(), presets->visualItemRect(presets->item(row)).center());
        break;
    }
    case 2:
    case 3: {
        static constexpr int kChoices[] = {
            id::kViseFlatRadio,      id::kViseCuttingRadio,  id::kViseRotaryRadio,
            id::kViseInsideRadio,    id::kFlatPicture,       id::kCuttingPicture,
            id::kRotaryPicture,      id::kInsidePicture,     id::kMethodEngravingRadio,
            id::kMethodCuttingRadio, id::kEngravingPicture,  id::kMethodCuttingPicture,
            id::kCoolantCheck,       id::kCoolantCheck,      id::kMeasureNoneRadio,
            id::kMeasureHeightRadio, id::kMeasureSlopeRadio, id::kNonePicture,
            id::kHeightPicture,      id::kSlopePicture};
        const int control = kChoices[Pick(std::size(kChoices))];
        if (!Reachable(control))
            break;
        Note("click control " + std::to_string(control));
        if (qobject_cast<QAbstractButton*>(w.Control(control)))
            ClickBox(control);
        else
            Click(w.Control(control));
        break;
    }
    case 4: {
        static constexpr Qt::Key kKeys[] = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Home,
                                            Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown,
                                            Qt::Key_Up,   Qt::Key_Down};
        const Qt::Key key = kKeys[Pick(std::size(kKeys))];
        Note("slider key " + QKeySequence(key).toString().toStdString());
        slider->setFocus(Qt::TabFocusReason);
        QTest::keyClick(slider, key);
        break;
    }
    case 5: {
        const int to = 1 + Pick(32);
        Note("slider drag to " + std::to_string(to));
        slider->setFocus(Qt::MouseFocusReason);
        slider->setSliderDown(true);
        slider->setSliderPosition(to);
        slider->setSliderDown(false);
        break;
    }
    case 6: {
        const int x = Pick(slider->width());
        Note("slider click at x " + std::to_string(x));
        Click(slider, QPoint(x, slider->height() / 2));
        break;
    }
    case 7: {
        const int steps = Chance(50) ? 120 : -120;
        Note("slider wheel " + std::to_string(steps));
        const QPointF at = slider->rect().center();
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
        break;
    }
    case 8:
    case 9: {
        const std::string text = kFeedTexts[Pick(std::size(kFeedTexts))];
        const bool leave = Chance(50);
        Note("type feed " + Quoted(text) + (leave ? " and Tab" : ""));
        auto* edit = w.ControlAs<QLineEdit>(id::kFeedRate);
        Click(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromStdString(text));
        if (leave)
            QTest::keyClick(edit, Qt::Key_Tab);
        break;
    }
    case 10: {
        if (w.NcDataList.Count() > 0 && Chance(50)) {
            const int item = Pick(w.NcDataList.Count());
            Note("select NC data item " + std::to_string(item));
            w.NcDataList.SetCurSel(item);
            w.SendCommand(id::kNcDataList, platform::ui::LBN_SELCHANGE);
        } else {
            const NcFixture& fixture = kNcFixtures[Pick(std::size(kNcFixtures))];
            Note(std::string("open NC data ") + fixture.Name);
            const std::string path = FixturePath(fixture);
            platform::ui::FileDialogHandler previous = platform::ui::SetFileDialogHandler(
                [path](const platform::ui::FileDialogRequest&) -> std::optional<std::string> {
                    return path;
                });
            w.PressButton(id::kOpen);
            platform::ui::SetFileDialogHandler(std::move(previous));
        }
        break;
    }
    case 11: {
        const std::string on = kDwellTexts[Pick(std::size(kDwellTexts))];
        const std::string off = kDwellTexts[Pick(std::size(kDwellTexts))];
        const int machine = Pick(6) - 1;
        const bool ok = Chance(75);
        Note("Option: dwell on " + on + ", off " + off + ", machine entry " +
             std::to_string(machine) + (ok ? ", OK" : ", Cancel"));
        ModalAnswer answer([&](platform::ui::Dialog& dialog) {
            dialog.SetItemText(ui::OptionDialog::kDwellOnId, on);
            dialog.SetItemText(ui::OptionDialog::kDwellOffId, off);
            dialog.ControlAs<QComboBox>(ui::OptionDialog::kMachineId)->setCurrentIndex(machine);
            dialog.PressButton(ok ? 1 : 2);
            return ok ? 1 : 2;
        });
        w.PressButton(id::kOption);
        break;
    }
    }
}

ShownSettings Session::ReadShown() {
    ui::MainWindow& w = *window_;
    ShownSettings shown;
    auto checked = [&](int control) {
        auto* button = w.ControlAs<QAbstractButton>(control);
        if (!button || !button->isChecked())
            return false;
        if (!button->isVisibleTo(&w) || !button->isEnabled())
            shown.HiddenChoices.push_back(std::to_string(control));
        return true;
    };
    shown.Model = w.ControlAs<QComboBox>(id::kModelList)->currentIndex();
    const int vises[] = {id::kViseFlatRadio, id::kViseCuttingRadio, id::kViseRotaryRadio,
                         id::kViseInsideRadio};
    for (int i = 0; i < 4; ++i) {
        auto* radio = w.ControlAs<QAbstractButton>(vises[i]);
        if (radio->isChecked()) {
            shown.Vise = i;
            shown.GreyedVise = !radio->isVisibleTo(&w) || !radio->isEnabled();
        }
    }
    const int measures[] = {id::kMeasureNoneRadio, id::kMeasureHeightRadio, id::kMeasureSlopeRadio};
    for (int i = 0; i < 3; ++i)
        if (checked(measures[i]))
            shown.Measure = i;
    const int methods[] = {id::kMethodEngravingRadio, id::kMethodCuttingRadio};
    for (int i = 0; i < 2; ++i)
        if (checked(methods[i]))
            shown.Method = i;
    shown.Coolant = checked(id::kCoolantCheck) ? 1 : 0;
    shown.Feed = w.ItemText(id::kFeedRate);
    const std::string info = w.ItemText(id::kInfo);
    if (InfoValue(info, "Vise: ") == "Rotary") {
        shown.RingSize = InfoValue(info, "Plate Size: ");
        shown.RingDiameter = InfoValue(info, "Diameter: ");
    }
    // What the Option dialog shows when it is opened.
    shown.DwellOn = settings::ReadText(settings::kDwellAfterCoolantOn);
    shown.DwellOff = settings::ReadText(settings::kDwellAfterCoolantOff);
    const int item = w.NcDataList.CurSel();
    if (item >= 0) {
        shown.HasNcData = true;
        if (const ui::NcDataItem* ncData = w.NcDataItemAt(item)) {
            shown.NcText = ncData->NcText;
            shown.NcFirstLine = ncData->FirstLine;
        }
    }
    return shown;
}

// What velmora-job build makes of the settings shown: the job, or its refusal.
ProgramRun BuildShown(const ShownSettings& shown, const std::string& folder) {
    const std::string nc = folder + "/shown.nc";
    // An empty header line for each line of the item's file before its NC
    // text, so that both name the same lines.
    std::ofstream file(nc, std::ios::binary);
    for (int line = 1; line < shown.NcFirstLine; ++line)
        file << "^\r\n";
    file << shown.NcText;
    file.close();
    return RunProgram({VELMORA_JOB,
                       "build",
                       "--model",
                       std::to_string(shown.Model),
                       "--vise",
                       std::to_string(shown.Vise),
                       "--measure",
                       std::to_string(shown.Measure),
                       "--method",
                       std::to_string(shown.Method),
                       "--coolant",
                       std::to_string(shown.Coolant),
                       "--feed",
                       shown.Feed,
                       "--ring-size",
                       shown.RingSize,
                       "--ring-diameter",
                       shown.RingDiameter,
                       "--dwell-on",
                       shown.DwellOn,
                       "--dwell-off",
                       shown.DwellOff,
                       nc});
}

std::string ActionList(const Session& session) {
    std::string list;
    for (std::size_t i = 0; i < session.Actions().size(); ++i)
        list += "  " + std::to_string(i + 1) + ". " + session.Actions()[i] + "\n";
    return list;
}

// How the runs ended, printed after each block so that a reader sees what
// the seeds covered.
struct Outcomes {
    int Sent = 0, NoPort = 0, FeedRefused = 0, ViseRefused = 0, BuildRefused = 0;
};
Outcomes& Tally() {
    static Outcomes outcomes;
    return outcomes;
}

// One run of the program: start, the actions, "7. Transmit", the check.
void RunSeed(std::uint32_t seed) {
    SerialTestFolders folders;
    const std::string spool = folders.Home().File("spool");
    std::filesystem::create_directories(spool);
    ScopedEnv spoolFolder("VELMORA_SPOOL_DIR", spool);
    Engraver engraver(folders);
    ASSERT_TRUE(engraver.Ready());
    serial::GetPortTable().Rebuild();
    // A fresh process: no job yet, the interpreter's modes as at start.
    ui::SetExitAfterTransmit(false);
    nc::NcModalState() = nc::NcModal{};
    job::ParseJobFields("");

    Session session(seed, folders);
    BoxRecorder boxes;
    // Started by the CAM program, with or without NC data and a stored model.
    const int stored = session.Pick(job::kModelCount + 1) - 1;
    EXPECT_TRUE(settings::WriteInt(settings::kMachineType, stored));
    session.Note("start with stored model " + std::to_string(stored));
    if (session.Chance(60)) {
        const NcFixture& fixture = kNcFixtures[session.Pick(std::size(kNcFixtures))];
        const std::string bytes = fixture.Bytes;
        job::ParseJobFields(bytes.substr(1, bytes.find('\r') - 1));
        std::ofstream(spool + "/ncdata.dat", std::ios::binary) << bytes;
        session.Note(std::string("with the spool file ") + fixture.Name);
    }
    session.Open();
    if (testing::Test::HasFatalFailure())
        return;
    ui::MainWindow& window = session.Window();

    const int count = 3 + session.Pick(22);
    for (int i = 0; i < count; ++i)
        session.RandomAction();
    // The operator makes sure there is a model (the port list needs one) and
    // NC data before Transmit.
    if (window.ControlAs<QComboBox>(id::kModelList)->currentIndex() < 0) {
        const int model = session.Pick(job::kModelCount);
        session.Note("choose model " + std::string(job::kModelNames[model]));
        auto* models = window.ControlAs<QComboBox>(id::kModelList);
        models->setCurrentIndex(model);
        emit models->activated(model);
    }
    if (window.NcDataList.Count() == 0 || window.NcDataList.CurSel() < 0) {
        const NcFixture& fixture = kNcFixtures[session.Pick(std::size(kNcFixtures))];
        session.Note(std::string("open NC data ") + fixture.Name);
        const std::string path = session.FixturePath(fixture);
        platform::ui::FileDialogHandler previous = platform::ui::SetFileDialogHandler(
            [path](const platform::ui::FileDialogRequest&) -> std::optional<std::string> {
                return path;
            });
        window.PressButton(id::kOpen);
        platform::ui::SetFileDialogHandler(std::move(previous));
    }
    // The vise commands of the actions have reached the line, also those
    // that waited for the port behind another.
    ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy() && !AnyProgressWindow(); }));
    session.Note("press 7. Transmit");

    // The press moves the focus (the feed edit completes its text); the
    // window acts on the release. What it shows in between is what counts.
    QWidget* transmit = window.Control(id::kTransmit);
    const std::size_t boxesBefore = boxes.Requests().size();
    QTest::mousePress(transmit, Qt::LeftButton, Qt::NoModifier, transmit->rect().center());
    const ShownSettings shown = session.ReadShown();
    QTest::mouseRelease(transmit, Qt::LeftButton, Qt::NoModifier, transmit->rect().center());
    // "7. Transmit" hides the window when it hands the job to the port.
    const bool sent = window.isHidden();
    const std::string trace = "seed " + std::to_string(seed) + "\nactions:\n" +
                              ActionList(session) + "shown: " + shown.Describe();
    SCOPED_TRACE(trace);

    EXPECT_TRUE(shown.HiddenChoices.empty())
        << "checked but hidden or greyed: " << testing::PrintToString(shown.HiddenChoices);
    std::vector<std::string> answers;
    for (std::size_t i = boxesBefore; i < boxes.Requests().size(); ++i)
        answers.push_back(boxes.Requests()[i].Text);
    const ProgramRun built = BuildShown(shown, folders.Home().Path());
    const int feed = platform::LeadingInt(shown.Feed);
    const bool sendable = feed >= 1 && feed <= 32;

    if (window.PortList.CurSel() < 0) {
        ++Tally().NoPort;
        EXPECT_EQ(answers, std::vector<std::string>{kNoPortText});
    } else if (shown.GreyedVise) {
        // NC data of the other family on a model without its vises.
        ++Tally().ViseRefused;
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_NE(answers[0].find(" vise.\r\n\r\nChoose the machine model that this job is for."),
                  std::string::npos)
            << answers[0];
    } else if (!sendable) {
        ++Tally().FeedRefused;
        EXPECT_EQ(answers, std::vector<std::string>{kFeedRangeText});
    } else if (built.Status != 0) {
        ++Tally().BuildRefused;
        ASSERT_EQ(answers.size(), 1u) << "velmora-job refused: " << built.Err;
        EXPECT_NE(built.Err.find(answers[0]), std::string::npos)
            << "velmora-job: " << built.Err << "window: " << answers[0];
    } else {
        ++Tally().Sent;
        EXPECT_EQ(answers, std::vector<std::string>{}) << "the job is sent without a question";
        // The job ends the run, or, with NC data left in the list, the
        // window comes back for the next job.
        EXPECT_TRUE(sent) << "the window makes way for the job";
        EXPECT_TRUE(WaitUntil([&] { return window.HasEnded() || window.isVisible(); }))
            << "the job ends";
        if (!window.HasEnded()) {
            EXPECT_GT(window.NcDataList.Count(), 0) << "the window came back with nothing to send";
        }
    }
    session.Close();
    ASSERT_TRUE(WaitUntil([] { return !AnyRowBusy(); }));
    const std::string received = engraver.Quit();
    EXPECT_FALSE(sent && shown.GreyedVise) << "a job for a vise the model lacks was sent";
    if (sent && built.Status == 0) {
        const std::string& job = built.Out;
        // Vise commands may come before the job and, when the window comes
        // back with the next item selected, after it.
        const std::size_t at = received.rfind(job);
        ASSERT_NE(at, std::string::npos) << "received " << Quoted(received);
        EXPECT_TRUE(IsDirectCommands(received.substr(0, at)))
            << "before the job: " << testing::PrintToString(received.substr(0, at));
        EXPECT_TRUE(IsDirectCommands(received.substr(at + job.size())))
            << "after the job: " << testing::PrintToString(received.substr(at + job.size()));
    } else {
        EXPECT_TRUE(IsDirectCommands(received))
            << "no job was due, received " << testing::PrintToString(received);
    }
    ui::SetExitAfterTransmit(false);
    job::ParseJobFields("");
}

void RunSeeds(std::uint32_t first, std::uint32_t count) {
    Tally() = Outcomes{};
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        RunSeed(seed);
        if (testing::Test::HasFailure())
            return; // the first failing seed, with its actions, is enough
    }
    const Outcomes& o = Tally();
    std::printf("seeds %u..%u: %d sent, %d refused for the feed, %d for a vise the model lacks, "
                "%d by the job's own checks, %d without a port\n",
                first, first + count - 1, o.Sent, o.FeedRefused, o.ViseRefused, o.BuildRefused,
                o.NoPort);
}

class SettingsInvariant : public testing::TestWithParam<int> {};

TEST_P(SettingsInvariant, TheMachineGetsTheJobOfTheSettingsShown) {
    const auto block = static_cast<std::uint32_t>(GetParam());
    RunSeeds(block * kSeedsPerBlock, kSeedsPerBlock);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Seeds, SettingsInvariant, testing::Range(0, kSeedBlocks),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Block" + std::to_string(info.param);
                         });
// clang-format on

TEST(SettingsInvariantLongRun, TheMachineGetsTheJobOfTheSettingsShown) {
    const char* seeds = std::getenv("VELMORA_INVARIANT_SEEDS");
    if (!seeds)
        GTEST_SKIP() << "set VELMORA_INVARIANT_SEEDS for the long run";
    const char* first = std::getenv("VELMORA_INVARIANT_FIRST_SEED");
    RunSeeds(first ? static_cast<std::uint32_t>(std::strtoul(first, nullptr, 10))
                   : kSeedBlocks * kSeedsPerBlock,
             static_cast<std::uint32_t>(std::strtoul(seeds, nullptr, 10)));
}

} // namespace
