#pragma once

#include "support/ChildProcess.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The real-display tier's support: a private X server (Xvfb, on a display
// number it picks itself, so parallel runs never meet) with openbox as window
// manager, the programs under test as children on it, and the operator's
// hands: real input events through xdotool, windows found and measured with
// xdotool, xwininfo and xprop, pictures taken with ImageMagick's import.
namespace desktop {

using WindowId = unsigned long;

// How long a state may take to come about before the test gives up: a
// safety limit for a loaded machine, never a pause.
inline constexpr std::chrono::seconds kPatience{60};

// Waits until ready() holds, checking it again and again; false when the
// limit passed first.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::seconds limit = kPatience);

// A child process whose standard output and error go to files.
class Child {
public:
    // command[0] is a path or a name on PATH; outputs names the child (its
    // output and errors are kept for Output() and Errors()).
    Child(const std::vector<std::string>& command, const std::string& outputs);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return process_.Pid(); }
    bool Running() { return process_.Running(); }
    // Waits for the end; the exit status (128 + signal), or nullopt when the
    // limit passed (the child is then killed).
    std::optional<int> Wait(std::chrono::seconds limit = kPatience);
    std::string Output() const { return process_.Output(); }
    std::string Errors() const { return process_.Errors(); }

private:
    ChildProcess process_;
};

class DesktopSession {
public:
    // Starts the server and the window manager; folder holds their logs and
    // the window manager's (empty) settings. screen is the screen's size
    // ("1280x1024"); dpi, when given, its dots per inch, for the server and
    // as the desktop's font setting (Xft.dpi), which Qt scales by.
    explicit DesktopSession(const std::string& folder, const std::string& screen = "1280x1024",
                            int dpi = 0);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Empty when the session is up; otherwise what failed.
    const std::string& Failure() const { return failure_; }
    // ":N"; also set as DISPLAY in this process, so every child uses it.
    const std::string& Display() const { return display_; }

    // Runs an X tool on the display; its standard output.
    std::string Tool(const std::vector<std::string>& command) const;

    // Visible top-level windows of a process whose name matches the regular
    // expression (xdotool's search), message boxes left out: they carry the
    // main window's title.
    std::vector<WindowId> Windows(pid_t pid, const std::string& name) const;
    // A message box of the process (its window role says so).
    bool IsMessageBox(WindowId window) const;
    // The first viewable message box of the process; 0 when the limit passed.
    WindowId WaitForMessageBox(pid_t pid) const;
    // Every top-level window of the process that is viewable now, named or not.
    std::vector<WindowId> VisibleWindows(pid_t pid) const;
    // The first such window once there is one; 0 when the limit passed.
    WindowId WaitForWindow(pid_t pid, const std::string& name) const;
    std::string Name(WindowId window) const;
    // The window's client area on the screen.
    QRect Geometry(WindowId window) const;
    // Client area plus the window manager's frame.
    QRect FrameGeometry(WindowId window) const;
    // Where the window manager draws the window's maximize button: the
    // second from the right of the title bar, as openbox's theme lays them out.
    QPoint MaximizeButton(WindowId window) const;
    bool IsViewable(WindowId window) const;
    WindowId ActiveWindow() const;
    // The managed windows from bottom to top.
    std::vector<WindowId> Stacking() const;
    std::string Property(WindowId window, const std::string& name) const;

    // A control of dialog template templateId on the screen, in a window
    // built from it, found from the window's geometry and the template.
    // A control of the progress window's right edge (its buttons) keeps its
    // distance from that edge when the window is wider than its template.
    QRect ControlRect(WindowId window, int templateId, int controlId) const;
    QPoint ControlCentre(WindowId window, int templateId, int controlId) const;
    // A click of the mouse button (1 left, 3 right) at a point of the screen.
    void Click(const QPoint& at, int button = 1) const;
    void ClickControl(WindowId window, int templateId, int controlId) const;
    // Key names as xdotool knows them: "Tab", "alt+7", "Escape".
    void Key(const std::string& keys) const;
    void Type(const std::string& text) const;

    // The whole screen as the operator sees it.
    QImage Grab() const;
    // A picture of the screen into build/screenshots-x11/<name>.png, cut to
    // the window and its frame (the whole screen for window 0).
    void Screenshot(const std::string& name, WindowId window = 0) const;

private:
    std::string folder_;
    std::string display_;
    std::string failure_;
    pid_t server_ = -1;
    std::optional<Child> windowManager_;
};

// The share of a horizontal line segment painted in the highlight colour of
// a progress bar's chunk (blue, clearly more than red).
double FilledShare(const QImage& screen, int y, int left, int right);

// The share of a rectangle's pixels that are dark, as text is on a light
// background.
double InkShare(const QImage& screen, const QRect& area);

} // namespace desktop
