/*
 * Drives the main window from a list of words in the environment, through timers of the Qt event
 * loop. ScheduleFor installs the message box handler and queues the first RunNext. Each RunNext
 * either queues itself again while its condition is unmet, or advances the script, queues the
 * successor and then acts. The answer-yes count links script and handler: the action raises it and
 * a Yes/No box lowers it.
 */
#include "support/TestActions.h"

#include "platform/MessageBox.h"
#include "platform/ui/Notifications.h"
#include "serial/PortTable.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProgressWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <atomic>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace testsupport {

using ui::MainWindow;
using ui::ProgressWindow;

namespace {

// How often a waiting action looks at its condition again.
constexpr int kPollMilliseconds = 20;

// Keeps each box on one line of standard error. A backslash is left as it is, so the form cannot
// be turned back with certainty.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Yes/No questions still to be answered Yes (the answer-yes action).
std::atomic<int> yesAnswers{0};

// A pending yes is spent by a Yes/No box only; an Ok box in between leaves it for the next
// question.
int UnchangingAnswer(platform::BoxButtons buttons) {
    if (buttons == platform::BoxButtons::YesNo && yesAnswers > 0) {
        --yesAnswers;
        return platform::kIdYes;
    }
    switch (buttons) {
    case platform::BoxButtons::Ok:
        return platform::kIdOk;
    case platform::BoxButtons::YesNo:
        return platform::kIdNo;
    default:
        return platform::kIdCancel;
    }
}

// A port is busy, or a job waits for its port (a vise command queued behind
// another one).
bool AnyPortBusy() {
    if (ProgressWindow::LiveJobWindows() > 0)
        return true;
    serial::PortTable& table = serial::GetPortTable();
    for (int row = 0; row < table.Count(); ++row)
        if (table.IsBusy(row))
            return true;
    return false;
}

struct Script {
    // Turns null when the window is destroyed, and RunNext then ends the script.
    QPointer<MainWindow> Window;
    std::vector<std::string> Actions;
    std::size_t Next = 0;
};

void RunNext(const std::shared_ptr<Script>& script);

void Later(const std::shared_ptr<Script>& script, int milliseconds) {
    // The copy of the pointer in the lambda keeps the script alive until the timer fires, long
    // after ScheduleFor has returned.
    QTimer::singleShot(milliseconds, [script] { RunNext(script); });
}

// "\r", "\n" and "\s" (a blank) in a typed text.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Another escaped character stands for itself, so a doubled backslash gives one, and a
        // lone backslash at the end is kept.
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 's' ? ' ' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

platform::ui::Dialog* ModalDialog() {
    // Null when no modal widget is open or it is of another class; the modal actions then do
    // nothing and the script goes on.
    return qobject_cast<platform::ui::Dialog*>(QApplication::activeModalWidget());
}

void RunNext(const std::shared_ptr<Script>& script) {
    MainWindow* window = script->Window.data();
    if (!window || script->Next >= script->Actions.size())
        return;
    const std::string action = script->Actions[script->Next];
    int first = 0;
    int second = 0;
    int offset = 0;
    // Conditions first: an unmet one is looked at again later.
    if (std::sscanf(action.c_str(), "wait-items:%d", &first) == 1 &&
        window->NcDataList.Count() < first)
        return Later(script, kPollMilliseconds);
    if (action == "wait-idle" && AnyPortBusy())
        return Later(script, kPollMilliseconds);
    if (action == "wait-shown" && window->isHidden())
        return Later(script, kPollMilliseconds);
    // Reached once for each action, when its condition holds, so polling prints nothing.
    std::fprintf(stderr, "action: %s\n", action.c_str());
    // The next action is due before this one runs: a click may open a modal
    // dialog whose run the next actions take part in.
    ++script->Next;
    // Were Next still at this action, a timer firing inside a dialog's own event loop would run it
    // a second time.
    Later(script, 0);
    if (std::sscanf(action.c_str(), "choose:%d:%d", &first, &second) == 2) {
        // The item is selected before the command is sent, so that the command's handler finds the
        // new choice.
        if (auto* combo = window->ControlAs<QComboBox>(first))
            combo->setCurrentIndex(second);
        window->SendCommand(first, platform::ui::CBN_SELENDOK);
    } else if (std::sscanf(action.c_str(), "pick:%d:%d", &first, &second) == 2) {
        if (auto* list = window->ControlAs<QListWidget>(first))
            list->setCurrentRow(second);
        window->SendCommand(first, platform::ui::LBN_SELCHANGE);
    } else if (std::sscanf(action.c_str(), "press:%d", &first) == 1) {
        window->PressButton(first);
    } else if (std::sscanf(action.c_str(), "modal-text:%d:%n", &first, &offset) == 1 &&
               offset > 0) {
        // %n stores where the text begins and is not counted in the result of sscanf:
        // "modal-text:12:ab" gives offset 14. Without the second colon offset stays 0 and the
        // action counts as not known.
        if (platform::ui::Dialog* dialog = ModalDialog())
            dialog->SetItemText(first, Unescaped(action.substr(static_cast<std::size_t>(offset))));
    } else if (std::sscanf(action.c_str(), "modal-press:%d", &first) == 1) {
        if (platform::ui::Dialog* dialog = ModalDialog())
            dialog->PressButton(first);
    } else if (action == "answer-yes") {
        ++yesAnswers;
    } else if (action.rfind("wait-", 0) != 0) {
        // A wait whose condition is met has nothing left to do, so the wait- words are kept out of
        // this message.
        std::fprintf(stderr, "action not known: %s\n", action.c_str());
    }
}

} // namespace

// Runs of blanks count as one separator, which is why a blank inside a typed text has to be
// written as \s.
std::vector<std::string> TestActions::Parse(const std::string& text) {
    std::vector<std::string> actions;
    std::istringstream words(text);
    std::string word;
    while (words >> word)
        actions.push_back(word);
    return actions;
}

void TestActions::ScheduleFor(MainWindow& window) {
    const char* text = std::getenv(kVariable);
    if (!text)
        return;
    // Installed even when the variable is set but empty, so boxes are then answered without any
    // action.
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& request) {
        std::fprintf(stderr, "box: %s\n", Escaped(request.Text).c_str());
        return UnchangingAnswer(request.Buttons);
    });
    auto script = std::make_shared<Script>();
    script->Window = &window;
    script->Actions = Parse(text);
    // The first action runs once the event loop of the window's run turns.
    Later(script, 0);
}

} // namespace testsupport
