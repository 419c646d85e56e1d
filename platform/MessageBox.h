#pragma once

#include <functional>
#include <string>

namespace platform {

// Message boxes, shown by whatever front end is installed: the windows
// install one that shows a real box on the user-interface thread (also when a
// worker thread asks, which then waits for the answer), the command-line tools
// one that asks on the terminal, and tests one that answers and records.

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxIcon { None, Warning, Error, Information, Question };

// Results, numbered as the CAM programs' own conventions number them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

struct MessageBoxRequest {
    std::string Text;
    std::string Caption;
    BoxButtons Buttons = BoxButtons::Ok;
    BoxIcon Icon = BoxIcon::None;
    // The button that Enter presses: kIdNo for a question whose safe answer
    // is No; 0 for the front end's usual first button.
    int DefaultButton = 0;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs the process-wide handler and returns the one it replaces. Install
// before any thread can show a box. An empty handler restores the default,
// which writes the text to standard error and answers OK, No or Cancel (the
// answer that changes nothing).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a box with the application's name as caption; returns the button.
// Callable from any thread; blocks until answered.
int ShowMessageBox(const std::string& text, BoxButtons buttons = BoxButtons::Ok,
                   BoxIcon icon = BoxIcon::Warning);
int ShowMessageBox(const MessageBoxRequest& request);

// The application's name: the executable's base name unless set.
std::string ApplicationName();
void SetApplicationName(const std::string& name);

} // namespace platform
