/*
 * Answers the platform's message box requests with Qt boxes. The installed handler first makes
 * sure that the box runs on the application's thread, handing the request over and waiting when it
 * is called from another. ShowOnUiThread then maps icon and buttons to Qt's, runs the box modally
 * and maps the result back to a platform id.
 */
#include "platform/ui/QtMessageBoxHandler.h"

#include "platform/MessageBox.h"
#include "platform/ui/TextConversion.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

namespace platform::ui {

namespace {

int ShowOnUiThread(const platform::MessageBoxRequest& request) {
    // An open modal dialog comes before the active window, so that the box belongs to the dialog
    // the operator is in.
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                       : QApplication::activeWindow();
    QMessageBox box(owner);
    if (!owner) {
        // A box of no window of ours (a starting instance's question, say)
        // could open below another program's window that stays on top, a
        // running Velmora's main window among them: it stays on top itself
        // and comes to the front with the focus.
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // The zero timer fires once exec() runs its event loop, when the box is already shown and
        // can be raised. With the box as context, the call is dropped if the box is gone first.
        QTimer::singleShot(0, &box, [&box] {
            box.raise();
            box.activateWindow();
        });
    }
    box.setWindowTitle(ToQString(request.Caption));
    box.setText(DisplayText(request.Text));
    switch (request.Icon) {
    case platform::BoxIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case platform::BoxIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case platform::BoxIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case platform::BoxIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case platform::BoxIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (request.Buttons) {
    case platform::BoxButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case platform::BoxButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case platform::BoxButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case platform::BoxButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // No is the one default that a request can set here; for other values Qt picks the default
    // button itself.
    if (request.DefaultButton == platform::kIdNo)
        box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return platform::kIdOk;
    case QMessageBox::Yes:
        return platform::kIdYes;
    case QMessageBox::No:
        return platform::kIdNo;
    // The Cancel button also arrives here: OkCancel and YesNoCancel both give kIdCancel.
    default:
        // Escape or the close box: the answer that changes nothing.
        return request.Buttons == platform::BoxButtons::Ok      ? platform::kIdOk
               : request.Buttons == platform::BoxButtons::YesNo ? platform::kIdNo
                                                                : platform::kIdCancel;
    }
}

} // namespace

void InstallQtMessageBoxHandler() {
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& request) {
        QCoreApplication* app = QCoreApplication::instance();
        // This test must come first, as a blocking queued call to the caller's own thread would
        // deadlock.
        if (!app || QThread::currentThread() == app->thread())
            return ShowOnUiThread(request);
        int answer = 0;
        // The caller sleeps until the box is answered, which keeps the captured request and answer
        // valid. The application's thread must be processing events, or the wait does not end.
        QMetaObject::invokeMethod(
            app, [&] { answer = ShowOnUiThread(request); }, Qt::BlockingQueuedConnection);
        return answer;
    });
}

} // namespace platform::ui
