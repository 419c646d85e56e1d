/*
 * Installs the process-wide style, icon and message box handler; QApplication takes ownership of
 * the style object.
 */
#include "platform/ui/UiApplication.h"

#include "platform/ui/Pictures.h"
#include "platform/ui/QtMessageBoxHandler.h"
#include "platform/ui/VelmoraStyle.h"

#include <QApplication>

namespace platform::ui {

void SetUpApplication() {
    QApplication::setStyle(new VelmoraStyle);
    QApplication::setWindowIcon(ApplicationIcon());
    InstallQtMessageBoxHandler();
}

} // namespace platform::ui
