#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/UiApplication.h"
#include "serial/PortTable.h"
#include "shell/EndOnSignal.h"
#include "shell/SpoolerApp.h"
#ifdef VELMORA_SCRIPTED
#include "support/TestActions.h"
#endif
#include "resources/DialogTemplates.h"
#include "ui/main/MainWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kHelp[] = R"(Usage: velmora ["SIZE DRIVER PLATE VISE DIAMETER"] [FILE]...
       velmora --help | --version

Velmora, a spooler for small engraving and cutting machines: shows the job a
CAM program handed over, lets you choose the machine model and the job
settings, and sends the job to the machine over a serial port.

The first argument that does not begin with "-" or "/" and names no file
carries the five job fields, separated by single blanks (quote it), for example
  velmora "20x10 FT1 50 0 0"      a flat plate
  velmora "ring TR 57 1 18.2"     a ring
An argument that names an existing regular file ("plate.nc", "./plate.nc",
"/home/me/plate.nc") is an NC data file: it is opened as "Open..." opens it
(a first line "^FIELDS" carries its job fields). Other arguments that begin
with "-" or "/" are ignored.

The NC data is read from the spool file ncdata.dat in $VELMORA_SPOOL_DIR, or
in the folder of the velmora executable when that is not set. With Velmora
running, write the spool file and run "velmora-job notify" (with --fields to
give the job's fields).

With Velmora already running, a new start opens no second window when
  - it names NC data files: they are handed to the running Velmora;
  - the running Velmora is sending a job: the new start's job (the spool file
    with its job fields) is handed to it and waits in its list; the main
    window comes back when the job has ended.
It then says so on standard error and ends with exit status 0. Otherwise it
asks whether to close the running Velmora.

Environment:
  VELMORA_HOME       settings folder (default $XDG_CONFIG_HOME/velmora,
                     else ~/.config/velmora)
  VELMORA_SPOOL_DIR  folder of the spool file ncdata.dat
  XDG_RUNTIME_DIR    where each running window listens (velmora-windows/)

Options:
  --help     show this text and end
  --version  show the version and end

See also: velmora-job(1), virtual-engraver(1).
)";

} // namespace

// Velmora: runs the start-up, whose main window runs until it is closed or
// a whole job has been sent with no other waiting; then the process ends.
int main(int argc, char* argv[]) {
    // Answered before any window exists, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("velmora %s\n", VELMORA_VERSION);
            return 0;
        }
    }
    // Before any thread starts: SIGTERM and SIGHUP are taken by EndOnSignal.
    shell::EndOnSignal::BlockSignals();
    // The port table, with its first discovery, exists before the application.
    serial::GetPortTable();
    QApplication application(argc, argv);
    platform::ui::SetUpApplication();
    platform::ui::SetDialogTemplates(resources::DialogTemplates());
    // Message boxes are captioned with the main window's title.
    if (const auto* main = platform::ui::FindDialogTemplate(ui::MainWindow::kTemplateId))
        platform::SetApplicationTitle(main->Caption);
    shell::EndOnSignal endOnSignal;
#ifdef VELMORA_SCRIPTED
    // The test and demo build: scripted operator actions drive the window,
    // which keeps the settings of velmora.
    platform::SetApplicationName("velmora");
    ui::MainWindow::SetCreatedHook(&testsupport::TestActions::ScheduleFor);
#endif
    // QApplication has taken its own options (-platform ...) out of argv.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    shell::SpoolerApp spooler(std::move(arguments));
    spooler.InitInstance();
    return 0;
}
