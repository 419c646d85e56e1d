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
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kNoDesktop[] =
    "Velmora needs a graphical desktop (DISPLAY or WAYLAND_DISPLAY is not set); "
    "velmora-job does the same work from a terminal\n";

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The arguments Qt starts with. A platform named by QT_QPA_PLATFORM or
// -platform wins; otherwise, with an X display, the X11 platform is named
// (also under Wayland, through XWayland): the window rules of Velmora rely on
// X11 stacking. Returns false when there is no display to show a window on.
bool ChoosePlatform(std::vector<char*>& qtArguments) {
    static char platformOption[] = "-platform";
    static char xcb[] = "xcb";
    if (IsSet("QT_QPA_PLATFORM"))
        return true;
    for (std::size_t i = 1; i < qtArguments.size(); ++i)
        if (std::strcmp(qtArguments[i], "-platform") == 0 ||
            std::strcmp(qtArguments[i], "--platform") == 0)
            return true;
    if (IsSet("DISPLAY")) {
        qtArguments.insert(qtArguments.begin() + 1, {platformOption, xcb});
        return true;
    }
    return IsSet("WAYLAND_DISPLAY");
}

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
    std::vector<char*> qtArguments(argv, argv + argc);
    if (!ChoosePlatform(qtArguments)) {
        std::fputs(kNoDesktop, stderr);
        return 1;
    }
    int qtArgc = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);
    // The port table, with its first discovery, exists before the application.
    serial::GetPortTable();
    QApplication application(qtArgc, qtArguments.data());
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
    // QApplication has taken its own options (-platform ...) out of its arguments.
    std::vector<std::string> arguments(qtArguments.begin() + 1, qtArguments.begin() + qtArgc);
    shell::SpoolerApp spooler(std::move(arguments));
    spooler.InitInstance();
    return 0;
}
