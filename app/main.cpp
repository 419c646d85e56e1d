#include "app/SpoolerApp.h"
#include "platform/ui/UiApplication.h"

#include <QApplication>

#include <string>
#include <vector>

// Velmora: runs the start-up, whose main window runs until it is closed or
// a whole job has been sent; then the process ends.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    platform::ui::SetUpApplication();
    // QApplication has taken its own options (-platform ...) out of argv.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    app::SpoolerApp spooler(std::move(arguments));
    spooler.InitInstance();
    return 0;
}
