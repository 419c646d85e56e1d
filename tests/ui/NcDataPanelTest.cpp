/*
 * Drives a main window through the life of its NC data list: items arrive from the spool file or
 * from opened files, get selected, viewed, saved and removed, and the job preset and vise buttons
 * follow the selection. An item joins two inputs, the NC text of a file and the job fields, which
 * are shared state outside the window. Tests therefore usually parse the fields and write the
 * spool file before Open() creates the window, and send WM_NCDATA_ARRIVED for later arrivals.
 * Recorders and prepared answers stand in for message boxes and dialogs, and must exist before the
 * action that brings these up.
 */
#include "PanelFixture.h"
#include "SmallDisk.h"
#include "platform/WindowMessages.h"
#include "platform/ui/Notifications.h"
#include "settings/ProfileKeys.h"
#include "support/CaseName.h"
#include "ui/dialogs/NcTextView.h"
#include "ui/dialogs/ViewNcDialog.h"

#include <QComboBox>

#include <filesystem>

namespace {

namespace id = ui::id;

// The fields are size, driver, plate or ring size, vise family and diameter. The fourth decides
// the family: 0 gives a flat job and 1, as in the ring fields below, a rotary one.
constexpr char kFlatFields[] = "20x10 FT1 50 0 0";
constexpr char kRingFields[] = "ring TR 57 1 18.2";
// Compared as a whole with the box's text, so a change of wording or line breaks in the program
// has to be made here too.
constexpr char kWrongParameters[] =
    "Wrong command parameter was given\r\n\r\nVelmora expects the five job fields in one "
    "argument, separated by single blanks (for example \"60x20 FT1 60 0 0\"), or the names of "
    "NC data files.";

using NcDataPanelTest = PanelTest;

// Length is the spool file's size in bytes and Line the expected second line of the item. The
// steps are powers of 1000, so 1000 gives "1.0KB". The unit is chosen before rounding: 999999 is
// still below a megabyte, and 999.999 rounds to "1000.0KB".
struct SizeCase {
    const char* Name;
    std::size_t Length;
    const char* Line;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.Name; }

class SizeLines : public PanelTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(SizeLines, ItemTextIsNameSizeAndDate) {
    // The fields have to be there before Open(), which adds the spool file's item with them;
    // without them a message box would come up.
    job::ParseJobFields(kFlatFields);
    WriteSpool(std::string(GetParam().Length, 'G'));
    ui::MainWindow& window = Open();
    ASSERT_EQ(window.NcDataList.Count(), 1);
    const std::string text = window.NcDataList.ItemText(0);
    const std::string head = std::string("ncdata.dat\r\n") + GetParam().Line + "\r\nCreated on ";
    // The date differs from run to run, so the text is compared up to its label and the date
    // itself is checked by its length of 13 characters.
    EXPECT_EQ(text.substr(0, head.size()), head);
    // "Mmm dd, hh:mm" after the date line's label.
    EXPECT_EQ(text.size(), head.size() + 13) << text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lengths, SizeLines,
                         testing::Values(SizeCase{"BytesBelowAKilobyte", 999, "999B"},
                                         SizeCase{"OneKilobyte", 1000, "1.0KB"},
                                         SizeCase{"OneAndAHalfKilobytes", 1536, "1.5KB"},
                                         SizeCase{"KilobytesBelowAMegabyte", 999999, "1000.0KB"},
                                         SizeCase{"Megabytes", 2500000, "2.5MB"}),
                         CaseName());
// clang-format on

struct SpoolCase {
    const char* Name;
    // The whole spool file; as a C string it ends at the first zero byte, so a case cannot contain
    // one.
    const char* Bytes;
    const char* NcText;
};
void PrintTo(const SpoolCase& c, std::ostream* os) { *os << c.Name; }

class SpoolContents : public PanelTest, public testing::WithParamInterface<SpoolCase> {};

TEST_P(SpoolContents, TheHeaderLineIsNotPartOfTheNcTextAndTheFieldsComeFromTheCommandLine) {
    job::ParseJobFields(kFlatFields);
    WriteSpool(GetParam().Bytes);
    ui::MainWindow& window = Open();
    ASSERT_EQ(window.NcDataList.Count(), 1);
    EXPECT_EQ(window.NcDataList.CurSel(), 0);
    // Without a header the text is kept from its first byte, "%" included. After a header it
    // starts at the first letter, so the "%" line is skipped. A header with nothing behind it
    // gives an empty text, and the item is still added.
    EXPECT_EQ(NcTextOf(window, 0), GetParam().NcText);
    // Two of the cases carry ring fields in their header, yet the item gets the flat ones: for the
    // spool file the parsed command line wins, unlike for an opened file.
    EXPECT_EQ(JobParamsOf(window, 0), kFlatFields);
    EXPECT_TRUE(window.Control(id::kTransmit)->isEnabled());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, SpoolContents,
    testing::Values(SpoolCase{"NoHeader", "%\r\nG01 X1\r\n", "%\r\nG01 X1\r\n"},
                    SpoolCase{"HeaderPercentLineBreak", "^ring TR 57 1 18.2\r\n%\r\nG01 X1\r\n",
                              "G01 X1\r\n"},
                    SpoolCase{"HeaderWithoutLineBreak", "^ring TR 57 1 18.2", ""}),
    CaseName());
// clang-format on

TEST_F(NcDataPanelTest, AMissingOrEmptySpoolFileAddsNothing) {
    // No spool file has been written yet, which covers the missing file; the empty one follows
    // with an arrival message.
    ui::MainWindow& window = Open();
    EXPECT_EQ(window.NcDataList.Count(), 0);
    WriteSpool("");
    window.SendMessage(platform::WM_NCDATA_ARRIVED, 0, 0);
    EXPECT_EQ(window.NcDataList.Count(), 0);
}

TEST_F(NcDataPanelTest, WithoutJobFieldsTheItemIsAddedAndTheMessageShown) {
    WriteSpool("G01 X1\r\n");
    // Has to exist before Open(), because the message comes up while the window takes in the spool
    // file.
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    ASSERT_EQ(window.NcDataList.Count(), 1);
    EXPECT_EQ(window.NcDataList.CurSel(), 0);
    // Five empty fields joined by single blanks leave four blanks.
    EXPECT_EQ(JobParamsOf(window, 0), "    ");
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, kWrongParameters);
    EXPECT_EQ(boxes.Requests()[0].Icon, platform::BoxIcon::None);
    EXPECT_EQ(window.InfoText, "");
    EXPECT_EQ(window.PresetType, -1) << "nothing else changes";
}

TEST_F(NcDataPanelTest, FlatFieldsGiveAFlatJob) {
    job::ParseJobFields(kFlatFields);
    WriteSpool("G01 X1\r\n");
    ui::MainWindow& window = Open();
    EXPECT_EQ(window.InfoText, "Size: 20x10\r\n\r\nDriver: FT1\r\n\r\nPlate Size: 50\r\n\r\n"
                               "Vise: Flat\r\n\r\nDiameter: 0\r\n\r\n");
    EXPECT_EQ(window.ItemText(id::kInfo), window.InfoText);
    EXPECT_EQ(window.PresetType, 0);
    // The plate size of 50 must not be taken for a ring size, so both ring values stay 0 for a
    // flat job.
    EXPECT_EQ(window.RingSize, 0.0);
    EXPECT_EQ(window.RingDiameter, 0.0);
    // isVisible() is false for every child of a window that is not shown, so the window is shown
    // before the vises are checked.
    window.show();
    // The flat vises: "Flat", and "Cutting" below the visible area, which
    // a preset chooses.
    for (int shown :
         {id::kFlatPicture, id::kViseFlatRadio, id::kCuttingPicture, id::kViseCuttingRadio})
        EXPECT_TRUE(window.Control(shown)->isVisible()) << shown;
    for (int hidden :
         {id::kRotaryPicture, id::kViseRotaryRadio, id::kInsidePicture, id::kViseInsideRadio})
        EXPECT_FALSE(window.Control(hidden)->isVisible()) << hidden;
}

TEST_F(NcDataPanelTest, RingFieldsGiveARotaryJob) {
    job::ParseJobFields(kRingFields);
    WriteSpool("G01 X1\r\n");
    ui::MainWindow& window = Open();
    EXPECT_EQ(window.PresetType, 1);
    EXPECT_EQ(window.RingSize, 57.0);
    // The comparison is exact: the text "18.2" has to be parsed to the same double as the literal.
    EXPECT_EQ(window.RingDiameter, 18.2);
    // The layout alone would accept other vises; index 2 comes from the ring fields and stands for
    // the rotary vise.
    EXPECT_EQ(window.ViseIndex, 2);
    EXPECT_NE(window.InfoText.find("Vise: Rotary\r\n"), std::string::npos);
    window.show();
    for (int hidden :
         {id::kFlatPicture, id::kViseFlatRadio, id::kCuttingPicture, id::kViseCuttingRadio})
        EXPECT_FALSE(window.Control(hidden)->isVisible()) << hidden;
    for (int shown :
         {id::kRotaryPicture, id::kViseRotaryRadio, id::kInsidePicture, id::kViseInsideRadio})
        EXPECT_TRUE(window.Control(shown)->isVisible()) << shown;
}

TEST_F(NcDataPanelTest, EachArrivalAddsTheSpoolFilesContentAgainWithTheFieldsOfThatMoment) {
    job::ParseJobFields(kFlatFields);
    WriteSpool("G01 X1\r\n");
    ui::MainWindow& window = Open();
    BoxRecorder boxes; // the ring preset's vise is told to the machine, and there is no port
    // The shared fields change after the first item exists. That item must keep its own copy of
    // the flat ones, while the next arrivals take the ring fields.
    job::ParseJobFields(kRingFields);
    WriteSpool("G01 X2\r\n");
    window.SendMessage(platform::WM_NCDATA_ARRIVED, 0, 0);
    // The same content arriving twice makes two items; duplicates are not merged.
    window.SendMessage(platform::WM_NCDATA_ARRIVED, 0, 0);
    ASSERT_EQ(window.NcDataList.Count(), 3);
    EXPECT_EQ(window.NcDataList.CurSel(), 2);
    EXPECT_EQ(JobParamsOf(window, 0), kFlatFields);
    EXPECT_EQ(JobParamsOf(window, 2), kRingFields);
    EXPECT_EQ(NcTextOf(window, 1), "G01 X2\r\n");
    EXPECT_EQ(window.PresetType, 1);
    // Choosing the first item again makes it a flat job again.
    window.NcDataList.SetCurSel(0);
    // The notification is sent by hand, as a choice made by the operator would send it, so that
    // the preset is taken from the newly selected item.
    window.SendCommand(id::kNcDataList, platform::ui::LBN_SELCHANGE);
    EXPECT_EQ(window.PresetType, 0);
    EXPECT_EQ(window.RingSize, 0.0);
}

TEST_F(NcDataPanelTest, RemoveLeavesNoSelectionAndDisablesTransmitWithTheLastItem) {
    job::ParseJobFields(kFlatFields);
    WriteSpool("G01 X1\r\n");
    ui::MainWindow& window = Open();
    BoxRecorder boxes;
    window.SendMessage(platform::WM_NCDATA_ARRIVED, 0, 0);
    ASSERT_EQ(window.NcDataList.Count(), 2);
    // Each item's job, watched without keeping it.
    auto watch = [&](int position) {
        // A weak_ptr does not keep the job alive, so expired() later tells whether the list has
        // let it go. A position without a value yields an empty weak_ptr, which also counts as
        // expired; hence the check that the first one is not expired before anything is removed.
        const ui::NcDataItemValue* value =
            window.NcDataList.ItemValue<ui::NcDataItemValue>(position);
        return value ? std::weak_ptr<const ui::NcDataItem>(*value)
                     : std::weak_ptr<const ui::NcDataItem>();
    };
    const std::weak_ptr<const ui::NcDataItem> first = watch(0);
    const std::weak_ptr<const ui::NcDataItem> selected = watch(window.NcDataList.CurSel());
    ASSERT_FALSE(first.expired());
    // Both items came from the same spool text but must be separate objects, or removing one could
    // not release it. The locked pointers are temporaries and are gone after this statement.
    ASSERT_NE(first.lock(), selected.lock());
    window.PressButton(id::kRemove);
    EXPECT_EQ(window.NcDataList.Count(), 1);
    EXPECT_EQ(window.NcDataList.CurSel(), -1);
    // Transmit depends on the list having items, not on a selection: one item is left, none is
    // selected, and the button stays enabled.
    EXPECT_TRUE(window.Control(id::kTransmit)->isEnabled());
    EXPECT_TRUE(selected.expired()) << "the item's job fields and NC text are released";
    EXPECT_FALSE(first.expired());
    window.PressButton(id::kRemove); // no selection: nothing
    EXPECT_EQ(window.NcDataList.Count(), 1);
    window.NcDataList.SetCurSel(0);
    window.PressButton(id::kRemove);
    EXPECT_EQ(window.NcDataList.Count(), 0);
    EXPECT_FALSE(window.Control(id::kTransmit)->isEnabled());
    EXPECT_TRUE(first.expired());
}

TEST_F(NcDataPanelTest, ViewShowsTheNcTextReadOnly) {
    job::ParseJobFields(kFlatFields);
    WriteSpool("G01 X1\r\nG01 X2\r\n");
    ui::MainWindow& window = Open();
    std::vector<std::string> shown;
    bool focusOnOk = false;
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        // The cast to a reference throws if another kind of dialog was opened, so a wrong dialog
        // cannot pass unnoticed.
        auto& view = dynamic_cast<ui::ViewNcDialog&>(dialog);
        shown.emplace_back(view.NcText);
        focusOnOk = dialog.focusWidget() == dialog.Control(1);
        // The last View below has no selection and shows an empty text, for which the line checks
        // would not hold.
        if (!shown.back().empty()) {
            // The line break at the end does not start a third line, and lines are counted from 1.
            EXPECT_EQ(view.Text()->LineCount(), 2);
            EXPECT_EQ(view.Text()->Line(2), "G01 X2");
        }
        EXPECT_EQ(view.Text()->editTriggers(), QAbstractItemView::NoEditTriggers);
        dialog.PressButton(1);
        return 1;
    });
    window.PressButton(id::kView);
    // Viewing a second time has to show the same text, which proves that the first view left the
    // item as it was.
    window.PressButton(id::kView);
    EXPECT_EQ(shown, (std::vector<std::string>{"G01 X1\r\nG01 X2\r\n", "G01 X1\r\nG01 X2\r\n"}));
    EXPECT_TRUE(focusOnOk);
    EXPECT_EQ(NcTextOf(window, 0), "G01 X1\r\nG01 X2\r\n");
    // Without a selection the button still opens the dialog, with an empty text.
    window.NcDataList.SetCurSel(-1);
    shown.clear();
    window.PressButton(id::kView);
    EXPECT_EQ(shown, std::vector<std::string>{""});
}

TEST_F(NcDataPanelTest, SaveAsThenOpenGivesTheSameItemAndSetsTheJobFields) {
    job::ParseJobFields(kRingFields);
    // The "%" line belongs to this item's text, as the spool file has no header. Save must write
    // it out, while opening the saved file skips it behind the header.
    WriteSpool("%\r\nG01 X1\r\n");
    ui::MainWindow& window = Open();
    const std::string saved = home_.File("saved-without-extension");
    {
        FileAnswer files(saved);
        window.PressButton(id::kSaveAs);
        ASSERT_EQ(files.Requests().size(), 1u);
        EXPECT_TRUE(files.Requests()[0].Save);
        EXPECT_EQ(files.Requests()[0].Filter, "NC files (*.nc *.ngc *.tap *.gcode *.dat)|"
                                              "*.nc;*.ngc;*.tap;*.gcode;*.dat|All files (*)|*||");
        EXPECT_EQ(files.Requests()[0].DefaultExtension, "nc");
    }
    // The name without an extension is saved as an NC file.
    EXPECT_EQ(home_.Read("saved-without-extension.nc"), "^ring TR 57 1 18.2\r\n%\r\nG01 X1\r\n");
    // The shared fields are switched to the flat job, so ring fields found after opening can only
    // come from the header in the file.
    job::ParseJobFields(kFlatFields);
    {
        FileAnswer files(saved + ".nc");
        window.PressButton(id::kOpen);
        ASSERT_EQ(files.Requests().size(), 1u);
        EXPECT_FALSE(files.Requests()[0].Save);
        EXPECT_TRUE(files.Requests()[0].FileMustExist);
        EXPECT_TRUE(files.Requests()[0].AllowMultiSelect);
    }
    ASSERT_EQ(window.NcDataList.Count(), 2);
    EXPECT_EQ(JobParamsOf(window, 1), kRingFields);
    // Opening a file with a header updates the shared job fields as well as the new item.
    EXPECT_EQ(job::JobFields()[4], "18.2");
    EXPECT_EQ(NcTextOf(window, 1), "G01 X1\r\n") << "from the first letter after the header";
    // The 26 characters of the file name and the line break after it make 28.
    EXPECT_EQ(window.NcDataList.ItemText(1).substr(0, 28), "saved-without-extension.nc\r\n");
}

TEST_F(NcDataPanelTest, OpenAddsEveryChosenFileInTheOrderChosen) {
    BoxRecorder boxes; // a ring after a flat job tells the vise, and there is no port
    // No spool file is written, so the list starts empty and the opened files take positions 0 to
    // 2.
    job::ParseJobFields(kFlatFields);
    ui::MainWindow& window = Open();
    home_.Write("ring.dat", "^ring TR 57 1 18.2\r\nG01 X1\r\n");
    home_.Write("plain.dat", "G01 X2\r\n");
    home_.Write("plate.dat", "^20x10 FT1 50 0 0\r\nG01 X3\r\n");
    {
        FileAnswer files(std::vector<std::string>{home_.File("ring.dat"), home_.File("plain.dat"),
                                                  home_.File("plate.dat")});
        window.PressButton(id::kOpen);
    }
    ASSERT_EQ(window.NcDataList.Count(), 3);
    EXPECT_EQ(NcTextOf(window, 0), "G01 X1\r\n");
    EXPECT_EQ(NcTextOf(window, 1), "G01 X2\r\n");
    EXPECT_EQ(NcTextOf(window, 2), "G01 X3\r\n");
    EXPECT_EQ(JobParamsOf(window, 0), kRingFields);
    // The order matters: ring.dat has just set the shared fields, and plain.dat takes what it
    // finds there. Had plain.dat been chosen first, it would have got the flat fields parsed at
    // the start.
    EXPECT_EQ(JobParamsOf(window, 1), kRingFields) << "a file without a header keeps the fields";
    EXPECT_EQ(JobParamsOf(window, 2), kFlatFields);
}

// Which vise buttons can be clicked: shown and enabled.
std::vector<int> LiveVises(const ui::MainWindow& window) {
    // The window must be shown first, or the result is empty. The buttons are listed in the fixed
    // order flat, cutting, rotary, inside, and the expected lists have to use it too.
    std::vector<int> live;
    for (int radio :
         {id::kViseFlatRadio, id::kViseCuttingRadio, id::kViseRotaryRadio, id::kViseInsideRadio})
        if (window.Control(radio)->isVisible() && window.Control(radio)->isEnabled())
            live.push_back(radio);
    return live;
}

void ChooseModel(ui::MainWindow& window, int model) {
    auto* models = window.ControlAs<QComboBox>(id::kModelList);
    models->setCurrentIndex(model);
    // Qt emits activated() for a choice by the user but not for setCurrentIndex(), so the signal
    // is emitted here to make the window react.
    emit models->activated(model);
}

TEST_F(NcDataPanelTest, AModelChosenAfterTheJobOffersTheVisesOfTheJobsFamily) {
    // The usual first start: the job is there before the model is chosen.
    struct Case {
        const char* Fields;
        std::vector<int> Live;
    };
    for (const Case& c : {Case{kFlatFields, {id::kViseFlatRadio, id::kViseCuttingRadio}},
                          Case{kRingFields, {id::kViseRotaryRadio, id::kViseInsideRadio}}}) {
        // Stored before each Open(), because choosing a model saves it and the second job would
        // otherwise start with the model of the first.
        static_cast<void>(settings::WriteInt(settings::kMachineType, -1));
        job::ParseJobFields(c.Fields);
        WriteSpool("G01 X1\r\n");
        ui::MainWindow& window = Open();
        // The prompt for a missing model must not come up while the test chooses one itself.
        window.KillTimer(ui::MainWindow::kModelPromptTimer);
        window.show();
        BoxRecorder boxes;            // a vise command without a port
        for (int model : {0, 1, 2}) { // each with flat and ring vises
            // The models are changed on the same window and job, so each layout, which would show
            // both families, must again be narrowed to the job's family.
            ChooseModel(window, model);
            EXPECT_EQ(LiveVises(window), c.Live) << c.Fields << ", model " << model;
        }
    }
}

TEST_F(NcDataPanelTest, AnEmptySelectionClearsTheJobFromTheScreen) {
    static_cast<void>(settings::WriteInt(settings::kMachineType, 0));
    job::ParseJobFields(kRingFields);
    WriteSpool("G01 X1\r\n");
    BoxRecorder boxes; // the model's port is missing
    ui::MainWindow& window = Open();
    window.show();
    // Opening may already have produced boxes for the missing port, so just the difference is
    // judged at the end.
    const std::size_t boxesBefore = boxes.Requests().size();
    ASSERT_NE(window.ItemText(id::kInfo), "");
    ASSERT_EQ(window.ViseIndex, 2);
    // The selected item is the last one, so this leaves an empty list as well as an empty
    // selection.
    window.PressButton(id::kRemove);
    EXPECT_EQ(window.InfoText, "");
    EXPECT_EQ(window.ItemText(id::kInfo), "");
    EXPECT_EQ(window.RingSize, 0.0);
    EXPECT_EQ(window.RingDiameter, 0.0);
    // Reads the buttons back into the fields, so the check below covers what is on the screen and
    // not just a field that was reset.
    window.ReadControls();
    EXPECT_EQ(window.ViseIndex, -1) << "no vise chosen for no job";
    // The model's vises, as at a start without a job.
    EXPECT_EQ(LiveVises(window), (std::vector<int>{id::kViseFlatRadio, id::kViseCuttingRadio,
                                                   id::kViseRotaryRadio, id::kViseInsideRadio}));
    EXPECT_EQ(boxes.Requests().size(), boxesBefore) << "the machine is told nothing";
}

TEST_F(NcDataPanelTest, CancelledFileDialogsAndAnUncreatableFileDoNothing) {
    job::ParseJobFields(kFlatFields);
    WriteSpool("G01 X1\r\n");
    ui::MainWindow& window = Open();
    {
        // An answer without a path stands for a cancelled dialog; both dialogs still have to be
        // asked for.
        FileAnswer files(std::nullopt);
        window.PressButton(id::kOpen);
        window.PressButton(id::kSaveAs);
        EXPECT_EQ(files.Requests().size(), 2u);
    }
    BoxRecorder boxes;
    {
        // One path makes both actions fail: saving because the folder does not exist, and opening
        // because the file does not.
        FileAnswer files(home_.File("no-such-folder/x.dat"));
        window.PressButton(id::kSaveAs);
        window.PressButton(id::kOpen);
    }
    EXPECT_EQ(window.NcDataList.Count(), 1);
    // Saving must not create the missing folder on its way.
    EXPECT_FALSE(std::filesystem::exists(home_.File("no-such-folder")));
    // The file that cannot be created is said, once; opening it says nothing.
    EXPECT_EQ(CountBoxes(boxes, "Velmora could not save the NC data to " +
                                    home_.File("no-such-folder/x.dat") +
                                    ": No such file or directory. Any earlier file there is "
                                    "unchanged."),
              1);
    // The save message was counted once above, so a total of one box means that the failed opening
    // was silent.
    EXPECT_EQ(boxes.Requests().size(), 1u);
}

// Onto a full disk: the earlier file keeps every byte, no cut file or
// temporary is left, and the operator is told why.
TEST_F(NcDataPanelTest, SaveAsOntoAFullDiskKeepsTheEarlierFileAndSaysSo) {
    SmallDisk disk(home_.File("disk"));
    // Where the small disk cannot be set up, the test is skipped with the reason instead of
    // failing.
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    const std::string saved = disk.Path() + "/saved.dat";
    const std::string earlier = "^20x10 FT1 50 0 0\r\n" + std::string(3000, 'e');
    // The stream is a temporary and closes at the end of the statement, so the earlier file is
    // completely written before the disk is filled.
    std::ofstream(saved, std::ios::binary) << earlier;
    disk.Fill();
    job::ParseJobFields(kFlatFields);
    // At 8000 bytes the new text needs more room than the 3019 bytes of the earlier file.
    WriteSpool(std::string(8000, 'n'));
    ui::MainWindow& window = Open();
    BoxRecorder boxes;
    {
        FileAnswer files(saved);
        window.PressButton(id::kSaveAs);
    }
    EXPECT_EQ(CountBoxes(boxes, "Velmora could not save the NC data to " + saved +
                                    ": No space left on device. Any earlier file there is "
                                    "unchanged."),
              1);
    // Compared byte for byte, so a file that was cut short or partly overwritten would be noticed.
    EXPECT_EQ(home_.Read("disk/saved.dat"), earlier);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before comparing. A
    // temporary file left by the failed save would appear as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".filler", "saved.dat"}));
}

} // namespace
