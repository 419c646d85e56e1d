// Pictures of the main window with a flat and with a ring job loaded, and of
// the Option, View NC Data, Command Transmission and Input dialogs as the
// main window opens them, written into <build>/screenshots for people to
// look at.

#include "PanelFixture.h"
#include "settings/ProfileKeys.h"
#include "ui/dialogs/CommandDialog.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/dialogs/ViewNcDialog.h"

#include <QDir>
#include <QPixmap>

namespace {

namespace id = ui::id;

// mkpath also creates missing parent folders and succeeds when the folder is already there, so
// each picture can ask for it.
QString ShotPath(const char* name) {
    QString dir = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
}

// A failed ASSERT leaves only this function. The calling test goes on to its next picture, and is
// still reported as failed.
void Save(QWidget& window, const char* name) {
    window.show();
    // grab paints the widget itself and does not copy the screen, so other windows lying over it
    // do not get into the picture.
    QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(ShotPath(name)));
}

constexpr char kNcText[] =
    "%\r\nG00 X0 Y0\r\nG01 X10 Y5 F600\r\nG01 X-3 Y7\r\n!ZZ100,200,300;\r\nM30\r\n";

using PanelScreenshots = PanelTest;

TEST_F(PanelScreenshots, MainWindowWithAFlatJob) {
    job::ParseJobFields("20x10 FT1 50 0 0");
    WriteSpool(kNcText);
    EXPECT_TRUE(settings::WriteInt(settings::kMachineType, 0)); // ZK-9, no engraver attached
    // A stored model without a port raises a box while the window opens. The recorder has to be
    // there before Open, as a box nobody records fails the test.
    BoxRecorder boxes;
    Save(Open(), "main-flat-job");
}

TEST_F(PanelScreenshots, MainWindowWithARingJob) {
    job::ParseJobFields("ring TR 57 1 18.2");
    WriteSpool(kNcText);
    EXPECT_TRUE(settings::WriteInt(settings::kMachineType, 0)); // ZK-9, no engraver attached
    BoxRecorder boxes;
    Save(Open(), "main-ring-job");
}

TEST_F(PanelScreenshots, DialogsAsTheMainWindowOpensThem) {
    job::ParseJobFields("20x10 FT1 50 0 0");
    WriteSpool(kNcText);
    // No model is stored here, so opening reports no missing port and no recorder is needed.
    ui::MainWindow& window = Open();
    std::vector<std::string> saved;
    ModalAnswer answer([&](platform::ui::Dialog& dialog) {
        const std::string caption = dialog.Caption();
        // One callback serves the dialogs of all the presses below and tells them apart by
        // caption. An unexpected dialog is saved as "other" and then fails the comparison of the
        // names.
        const char* name = caption == "Option"           ? "option-151"
                           : caption == "View NC Data"   ? "view-nc-140"
                           : caption == "Add new preset" ? "input-add-preset-226"
                                                         : "other";
        if (caption == "Add new preset")
            dialog.SetItemText(ui::InputDialog::kEditId, "Brass plate, slow");
        Save(dialog, name);
        saved.push_back(name);
        return 2;
    });
    // The four presses give three names, in the order pressed: kEditPreset opens no dialog that
    // reaches the answer.
    window.PressButton(id::kOption);
    window.PressButton(id::kView);
    window.PressButton(id::kEditPreset);
    window.PressButton(id::kAddPreset);
    EXPECT_EQ(saved,
              (std::vector<std::string>{"option-151", "view-nc-140", "input-add-preset-226"}));
    // Created directly, since the main window does not open this dialog without a port. The label
    // and text are set before Create so that the picture shows them.
    ui::CommandDialog command;
    command.PortLabel = "[USB] ZK-9 (COM3)";
    command.CommandText = "!VA;\r\n!MT;";
    command.Create();
    Save(command, "command-152");
}

} // namespace
