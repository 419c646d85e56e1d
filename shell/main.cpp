#include "shell/SpoolerApp.h"
#include "platform/ui/UiApplication.h"
#include "serial/PortTable.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kHelp[] = R"(Usage: velmora ["SIZE DRIVER PLATE VISE DIAMETER"]
       velmora --help | --version

Velmora, a spooler for small engraving and cutting machines: shows the job a
CAM program handed over, lets you choose the machine model and the job
settings, and sends the job to the machine over a serial port.

The first argument that does not begin with "-" or "/" carries the five job
fields, separated by single blanks (quote it), for example
  velmora "20x10 FT1 50 0 0"      a flat plate
  velmora "ring TR 57 1 18.2"     a ring
Other arguments that begin with "-" or "/" are ignored.

The NC data is read from the spool file ncdata.dat in $VELMORA_SPOOL_DIR, or
in the folder of the velmora executable when that is not set. With Velmora
running, write the spool file and run "velmora-job notify".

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
// a whole job has been sent; then the process ends.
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
    // The port table, with its first discovery, exists before the application.
    serial::GetPortTable();
    QApplication application(argc, argv);
    platform::ui::SetUpApplication();
    // QApplication has taken its own options (-platform ...) out of argv.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    app::SpoolerApp spooler(std::move(arguments));
    spooler.InitInstance();
    return 0;
}
