#pragma once

#include <string>
#include <vector>

namespace ui {
class MainWindow;
}

namespace testsupport {

// Scripted operator actions for end-to-end tests of the whole program, built
// only into velmora-scripted (the test and demo build of velmora): when the
// environment variable VELMORA_TEST_ACTIONS is set, the main window runs
// its actions once its modal run has begun, one after the other, and every
// message box is written to standard error ("box: <text>", line breaks as
// \r and \n) and answered with the button that changes nothing (OK, No or
// Cancel). Without the variable nothing here runs.
//
// Actions, separated by blanks:
//   choose:<combo id>:<index>  the operator picks that combo item
//   pick:<list id>:<row>       the operator selects that list box item
//   press:<button id>          the operator clicks the button
//   modal-text:<id>:<text>     sets a control's text in the open modal
//                              dialog (\r, \n and \s stand for CR, LF, blank)
//   modal-press:<id>           clicks a button of the open modal dialog
//   wait-items:<n>             until the NC data list holds at least n items
//   wait-idle                  until no port of the port table is busy and
//                              no job waits for its port
//   wait-shown                 until the main window is shown (again, after
//                              a job)
//   answer-yes                 the next Yes/No question is answered Yes
class TestActions {
public:
    static constexpr char kVariable[] = "VELMORA_TEST_ACTIONS";

    // Starts the script for window if the variable is set.
    static void ScheduleFor(ui::MainWindow& window);

    // The script split into its actions.
    static std::vector<std::string> Parse(const std::string& script);
};

} // namespace testsupport
