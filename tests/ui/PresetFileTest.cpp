// The preset list and the settings on real files of an older installation
// (8-bit names, CR-only line ends) and under real write faults (a full
// tmpfs): what the operator sees, what reaches the file, and that a failed
// write is said once and loses nothing.
#include "PanelFixture.h"
#include "SmallDisk.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/Notifications.h"
#include "settings/PresetStore.h"
#include "settings/Profile.h"
#include "settings/ProfileKeys.h"
#include "support/ReadFile.h"
#include "ui/dialogs/InputDialog.h"

#include <QListWidget>

#include <fstream>

namespace {

namespace id = ui::id;

constexpr char kMessingAnsi[] = "Messing \xE4";      // as Windows-1252 wrote it
constexpr char kMessingShown[] = "Messing \xC3\xA4"; // as the window shows it

settings::PresetStore Store() {
    settings::PresetStore store;
    store.SetFile(settings::kPresetFileName);
    return store;
}

std::vector<std::string> FileSections() {
    std::vector<std::string> names;
    Store().ListSections(names);
    return names;
}

using PresetFileTest = PanelTest;

// The preset of an older installation is applied with its own values (feed
// 7, cutting, coolant: not the 0s of a section that is not there), and
// "Save changes" and "Delete" reach that very section.
TEST_F(PresetFileTest, AnAnsiNameIsShownDecodedAndEveryActionUsesItsBytes) {
    home_.Write("material.ini",
                std::string("[") + kMessingAnsi +
                    "]\r\nType=0\r\nSpeed=7\r\nVise=0\r\nSpindle=1\r\nCoolant=1\r\n");
    ui::MainWindow& window = Open();
    EXPECT_EQ(PresetTexts(), std::vector<std::string>{kMessingShown});
    EXPECT_EQ(window.FeedRateText, "7mm/s");
    EXPECT_EQ(window.MethodIndex, 1);
    EXPECT_EQ(window.CoolantOn, 1);

    window.SetItemText(id::kFeedRate, "9mm/s");
    {
        BoxRecorder boxes(platform::kIdYes);
        window.PressButton(id::kSavePreset);
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].Text,
                  std::string("Do you want to save changes to ") + kMessingShown + " ?");
    }
    EXPECT_EQ(FileSections(), std::vector<std::string>{kMessingAnsi});
    EXPECT_EQ(Store().GetInt(kMessingAnsi, "Speed"), 9);

    {
        BoxRecorder boxes(platform::kIdYes);
        window.PressButton(id::kDeletePreset);
        ASSERT_GE(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].Text,
                  std::string("Do you want to delete ") + kMessingShown + " ?");
    }
    EXPECT_EQ(ReadFile(home_.File("material.ini")).find(kMessingAnsi), std::string::npos);
}

// The remembered preset is stored with the name's bytes, so the next start
// selects it again.
TEST_F(PresetFileTest, TheRememberedPresetKeepsItsBytesAcrossARestart) {
    home_.Write("material.ini",
                std::string("[First]\nType=0\nSpeed=2\n[") + kMessingAnsi + "]\nType=0\nSpeed=7\n");
    WriteSpool("^20x10 FT1 50 0 0\r\nG01X5Y3\r\n");
    job::ParseJobFields("20x10 FT1 50 0 0");
    Open();
    Presets().setCurrentRow(1);
    window_->SendCommand(id::kPresetList, platform::ui::LBN_SELCHANGE);
    {
        BoxRecorder boxes;
        window_.reset(); // closing saves the selection
        EXPECT_TRUE(boxes.Requests().empty());
    }
    EXPECT_EQ(settings::ReadText(settings::LastMaterialKey(0)), kMessingAnsi);
    ui::MainWindow& again = Open();
    EXPECT_EQ(SelectedPreset(), kMessingShown);
    EXPECT_EQ(again.FeedRateText, "7mm/s");
}

// A CR-only file is one preset per section, not one long line: its presets
// are listed and no built-ins are appended to it.
TEST_F(PresetFileTest, ACrOnlyFileListsItsPresetsAndStaysAsItWas) {
    const std::string bytes = "[Brass]\rType=0\rSpeed=5\r[Steel]\rType=0\rSpeed=6\r";
    home_.Write("material.ini", bytes);
    ui::MainWindow& window = Open();
    EXPECT_EQ(PresetTexts(), (std::vector<std::string>{"Brass", "Steel"}));
    EXPECT_EQ(window.FeedRateText, "5mm/s");
    EXPECT_EQ(home_.Read("material.ini"), bytes);
}

// On a full disk every action that writes says so once, names the file and
// the reason, and the files keep every byte.
TEST_F(PresetFileTest, FailedWritesAreToldOnceAndLoseNothing) {
    SmallDisk disk(home_.File("disk"));
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    ::setenv("VELMORA_HOME", disk.Path().c_str(), 1);
    ui::MainWindow& window = Open(); // writes the built-ins
    const std::string presets = disk.Path() + "/material.ini";
    const std::string profile = disk.Path() + "/" + settings::ProfileFileName();
    const std::string presetsBefore = ReadFile(presets);
    const std::string profileBefore = ReadFile(profile);
    ASSERT_FALSE(presetsBefore.empty());
    disk.Fill();
    const std::string noSpace = std::strerror(ENOSPC);
    auto failure = [&](const std::string& what, const std::string& path) {
        return "Velmora could not save " + what + " to " + path + ": " + noSpace +
               ". Your earlier settings are unchanged.";
    };
    window.SetItemText(id::kFeedRate, "9mm/s");

    {
        BoxRecorder boxes(platform::kIdYes);
        ModalAnswer name([](platform::ui::Dialog& dialog) {
            dialog.SetItemText(ui::InputDialog::kEditId, "Neu");
            dialog.PressButton(1);
            return 1;
        });
        window.PressButton(id::kAddPreset);
        EXPECT_EQ(CountBoxes(boxes, failure("the preset \"Neu\"", presets)), 1);
        EXPECT_EQ(boxes.Requests().size(), 1u);
    }
    struct Action {
        const char* Name;
        int Button;
    };
    for (const Action action :
         {Action{"Save changes", id::kSavePreset}, Action{"Delete", id::kDeletePreset}}) {
        BoxRecorder boxes(platform::kIdYes);
        window.PressButton(action.Button);
        EXPECT_EQ(CountBoxes(boxes, failure("the preset \"" + SelectedPreset() + "\"", presets)), 1)
            << action.Name;
        EXPECT_EQ(boxes.Requests().size(), 2u) << action.Name; // the question, then the failure
    }
    {
        BoxRecorder boxes;
        ModalAnswer ok([](platform::ui::Dialog& dialog) {
            dialog.PressButton(1);
            return 1;
        });
        window.PressButton(id::kOption);
        EXPECT_EQ(CountBoxes(boxes, failure("the options", profile)), 1);
    }
    {
        BoxRecorder boxes;
        window_.reset();
        EXPECT_EQ(CountBoxes(boxes, failure("the window's settings", profile)), 1);
    }
    EXPECT_EQ(ReadFile(presets), presetsBefore);
    EXPECT_EQ(ReadFile(profile), profileBefore);
}

// Closing writes only what changed: on a read-only settings folder a window
// closed as it was opened says nothing; one whose settings changed says
// that they could not be saved.
TEST_F(PresetFileTest, ClosingOnAReadOnlyFolderSpeaksOnlyOfAChange) {
    SmallDisk disk(home_.File("disk"));
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    ::setenv("VELMORA_HOME", disk.Path().c_str(), 1);
    const std::string profile = disk.Path() + "/" + settings::ProfileFileName();
    {
        BoxRecorder boxes; // the first start's own questions
        Open();
        window_.reset(); // the built-ins and the window's settings are written
    }
    const std::string profileBefore = ReadFile(profile);
    ASSERT_TRUE(disk.MakeReadOnly());
    auto saveFailures = [](const BoxRecorder& boxes) {
        int count = 0;
        for (const auto& request : boxes.Requests())
            count += request.Text.find("could not save") != std::string::npos;
        return count;
    };
    {
        BoxRecorder boxes;
        Open();
        window_.reset();
        EXPECT_EQ(saveFailures(boxes), 0);
    }
    {
        BoxRecorder boxes;
        ui::MainWindow& window = Open();
        window.CheckButton(id::kShowAllPortsCheck, !window.IsButtonChecked(id::kShowAllPortsCheck));
        window_.reset();
        EXPECT_EQ(CountBoxes(boxes, "Velmora could not save the window's settings to " + profile +
                                        ": " + std::strerror(EROFS) +
                                        ". Your earlier settings are unchanged."),
                  1);
        EXPECT_EQ(saveFailures(boxes), 1);
    }
    EXPECT_EQ(ReadFile(profile), profileBefore);
}

// A spool file far beyond any job is refused with a message, before it is
// read: a 2 GB sparse file does not fill the memory.
TEST_F(PresetFileTest, AHugeSpoolFileIsRefusedUnread) {
    { std::ofstream spool(SpoolPath(), std::ios::binary); }
    std::filesystem::resize_file(SpoolPath(), 2ull << 30);
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    EXPECT_EQ(CountBoxes(boxes, "The NC data file " + SpoolPath() +
                                    " is larger than 256 MB and is not read.\r\n\r\nNo engraving "
                                    "job is that large: check that the CAM program wrote the "
                                    "right file."),
              1);
    EXPECT_EQ(window.NcDataList.Count(), 0);
}

TEST_F(PresetFileTest, ASpoolFileOfAnotherUserIsNotTaken) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    WriteSpool("G01X5Y3\r\n");
    ASSERT_EQ(::chown(SpoolPath().c_str(), 65534, 65534), 0);
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    EXPECT_EQ(window.NcDataList.Count(), 0);
    ASSERT_FALSE(boxes.Requests().empty());
    EXPECT_EQ(boxes.Requests()[0].Text.rfind(
                  "The spool file " + SpoolPath() + " belongs to another user and is not read.", 0),
              0u);
}

// In a spool folder that others may write to (open to all with the sticky
// bit, or a group's with setgid), another user's link to one of our files
// would choose which of our files goes to the machine: it is refused and
// the file stays unread; a link of our own is followed.
struct SpoolFolderCase {
    const char* Name;
    mode_t Mode;
};

class SpoolLinkTest : public PanelTest, public testing::WithParamInterface<SpoolFolderCase> {};

TEST_P(SpoolLinkTest, ALinkOfAnotherUserIsRefusedAndOursIsFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    ASSERT_EQ(::chmod(spool_.c_str(), GetParam().Mode), 0);
    home_.Write("private.nc", "G01X9Y9\r\n");
    ASSERT_EQ(::symlink(home_.File("private.nc").c_str(), SpoolPath().c_str()), 0);
    ASSERT_EQ(::lchown(SpoolPath().c_str(), 65534, 65534), 0);
    {
        BoxRecorder boxes;
        ui::MainWindow& window = Open();
        EXPECT_EQ(window.NcDataList.Count(), 0);
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].Text.rfind("The spool file " + SpoolPath() +
                                                     " belongs to another user and is not read.",
                                                 0),
                  0u);
    }
    window_.reset();
    ASSERT_EQ(::lchown(SpoolPath().c_str(), 0, 0), 0);
    BoxRecorder boxes; // the window's own questions (no port, the vise) are not ours here
    EXPECT_EQ(Open().NcDataList.Count(), 1);
    for (const auto& request : boxes.Requests())
        EXPECT_EQ(request.Text.find("spool file"), std::string::npos) << request.Text;
}

INSTANTIATE_TEST_SUITE_P(Folders, SpoolLinkTest,
                         testing::Values(SpoolFolderCase{"OpenWithStickyBit", 01777},
                                         SpoolFolderCase{"GroupWritableSetgid", 02770}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PresetFileTest, ASpoolFolderOpenToAllWithoutTheStickyBitIsNotTrusted) {
    WriteSpool("G01X5Y3\r\n");
    ASSERT_EQ(::chmod(spool_.c_str(), 0777), 0);
    BoxRecorder boxes;
    ui::MainWindow& window = Open();
    EXPECT_EQ(window.NcDataList.Count(), 0);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text.rfind("The spool file " + SpoolPath() +
                                                 " is not read: every user may write to the "
                                                 "folder " +
                                                 spool_ + ".",
                                             0),
              0u);
}

} // namespace
