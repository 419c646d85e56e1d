#include "platform/ui/UiApplication.h"
#include "ui/main/MainWindow.h"

#include <QApplication>

// Velmora: runs the main window until the operator closes it.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    platform::ui::SetUpApplication();
    ui::MainWindow window;
    platform::ui::Dialog::SetApplicationMainWindow(&window);
    window.DoModal();
    return 0;
}
