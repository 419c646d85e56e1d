/*
 * Runs a private X display with its own window manager for a desktop test, then looks at and
 * drives the windows on it. The constructor starts Xvfb, learns its display number, sets DISPLAY
 * for the whole process and then starts openbox, so programs under test have to be started after
 * it. Later work goes through command-line tools (xdotool, xprop, xwininfo, import) whose printed
 * text is searched for numbers and words. State that takes time to come about is polled with
 * WaitUntil. Clicks on controls are worked out from the dialog templates, scaled to the window's
 * size on the screen.
 */
#include "DesktopSession.h"

#include "platform/ui/DialogTemplate.h"
#include "resources/DialogTemplates.h"
#include "support/ReadFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace desktop {

namespace {

// Between two looks at a state that has not come about yet.
constexpr auto kPollPeriod = std::chrono::milliseconds(20);

// The main window's client ends this many pixels right of its "Close"
// button when expanded (the window's expand margin), and the template's
// right column ends with that button at 448 dialog units.
constexpr int kMainTemplate = 102;
constexpr int kMainExpandMargin = 14;
constexpr int kMainCloseRight = 356 + 92;
constexpr int kProgressTemplate = 408;
// A closed drop-down list, in dialog units.
constexpr int kClosedComboHeight = 12;

// The pointers lead into the strings of words, so words must outlive the result and must not grow
// or change while it is in use. The null at the end is what exec-style calls take as the end of
// the list.
std::vector<char*> Argv(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs a program found on PATH to its end; its standard output.
std::string Capture(std::vector<std::string> command) {
    // The tool's error output is dropped and its exit status is not looked at. A caller notices a
    // failure just by the text it does not find, which the polling callers treat as "not yet".
    ChildOptions options;
    options.SearchPath = true;
    options.Errors = ChildStream::Null;
    return RunProgram(std::move(command), options).Out;
}

// The number after the first place the label stands; atoi skips the blanks before it and stops at
// the first character that is no digit. From "x:10 y:20 screen:0" the label "y:" gives 20. A
// missing label gives 0, which cannot be told from a real 0.
int Field(const std::string& text, const std::string& label) {
    std::size_t at = text.find(label);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + label.size());
}

// Base 0 lets stoul read both xdotool's decimal ids and xprop's hexadecimal ones: "0x1f, 12" gives
// 31 and 12. Digits anywhere in the text count, so callers cut off what stands before the values
// first.
std::vector<WindowId> WindowList(const std::string& text) {
    std::vector<WindowId> windows;
    std::regex number("0x[0-9a-fA-F]+|[0-9]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
         it != std::sregex_iterator(); ++it)
        windows.push_back(std::stoul(it->str(), nullptr, 0));
    return windows;
}

} // namespace

// The state is looked at before the clock, so it gets at least one look even with a limit of zero.
// The clock is read between looks, so a slow look can run past the limit.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPollPeriod);
    }
    return true;
}

namespace {

ChildOptions FromPath() {
    ChildOptions options;
    options.SearchPath = true;
    return options;
}

} // namespace

Child::Child(const std::vector<std::string>& command, const std::string&)
    : process_(command, FromPath()) {}

Child::~Child() {
    // A test that ends early leaves nothing of its session running.
    if (process_.Running())
        process_.Signal(SIGKILL);
}

// No value means either that the program never started or that it had to be killed at the limit.
// The killed program's status is collected but not returned, so it cannot pass for an exit code of
// its own.
std::optional<int> Child::Wait(std::chrono::seconds limit) {
    if (!process_.Started())
        return std::nullopt;
    if (!WaitUntil([this] { return !process_.Running(); }, limit)) {
        process_.Signal(SIGKILL);
        process_.Wait();
        return std::nullopt;
    }
    return process_.Wait();
}

// A failure on the way is kept in failure_ instead of being thrown, and the object can still be
// destroyed: the destructor ends just what was started.
DesktopSession::DesktopSession(const std::string& folder, const std::string& screen, int dpi)
    : folder_(folder) {
    std::filesystem::create_directories(folder_);
    // The server picks a free display number itself and tells it through a
    // pipe: no number is guessed, so runs side by side never collide.
    int number[2];
    if (pipe(number) != 0) {
        failure_ = "no pipe";
        return;
    }
    // The reading end stays out of the server, which needs only the writing end.
    fcntl(number[0], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = folder_ + "/xvfb.log";
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added. This open has no O_CREAT and relies on the one
    // before it to have made and emptied the log.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, number[1], 3);
    // The 3 after -displayfd must match the descriptor the pipe was duplicated to above. The
    // colour depth is added here, so "1280x1024" becomes "1280x1024x24". Without -noreset the
    // server would reset when its last client leaves, and the resolution that xprop sets below
    // would be gone before the window manager connects.
    std::vector<std::string> words = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                                      screen + "x24", "-nolisten",  "tcp", "-noreset"};
    if (dpi > 0)
        words.insert(words.end(), {"-dpi", std::to_string(dpi)});
    // Taken once the list is complete: an insertion could move the strings and leave these
    // pointers dangling.
    std::vector<char*> argv = Argv(words);
    // The call returns an error number and leaves the pid unspecified when it fails. The -1 is
    // what the checks below and the destructor take as "no server".
    if (posix_spawnp(&server_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        server_ = -1;
        failure_ = "Xvfb could not be started (scripts/deps installs it)";
    }
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the server's end is the only writer left, so a server that dies early
    // shows as end of file in the loop below instead of using up the whole wait.
    close(number[1]);
    std::string digits;
    if (server_ > 0) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // The number may arrive in pieces, and the newline says it is complete. The short poll
        // returns often enough for the deadline to be checked.
        while (digits.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd fd{number[0], POLLIN, 0};
            if (poll(&fd, 1, 100) <= 0)
                continue;
            char bytes[32];
            ssize_t n = read(number[0], bytes, sizeof bytes);
            if (n <= 0)
                break;
            digits.append(bytes, static_cast<std::size_t>(n));
        }
    }
    close(number[0]);
    if (server_ > 0 && digits.find('\n') == std::string::npos) {
        failure_ = "Xvfb named no display: " + ReadFile(log);
        return;
    }
    if (server_ <= 0)
        return;
    // The answer "99" and a newline becomes ":99". The tools are given no display on their command
    // lines, so they depend on DISPLAY.
    display_ = ":" + digits.substr(0, digits.find('\n'));
    ::setenv("DISPLAY", display_.c_str(), 1);
    if (dpi > 0)
        Tool({"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
              "Xft.dpi:\t" + std::to_string(dpi) + "\n"});

    // The window manager with its built-in settings, never the user's.
    const std::string config = folder_ + "/openbox-home";
    std::filesystem::create_directories(config);
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied because the pointer from getenv may no longer hold the old value after the setenv
    // below.
    const std::string savedConfig = oldConfig ? oldConfig : "";
    ::setenv("HOME", config.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // A child takes its environment at the moment it starts, so the two variables are changed just
    // around this line and put back for the programs started later.
    windowManager_.emplace(std::vector<std::string>{"openbox", "--sm-disable"},
                           folder_ + "/openbox");
    ::setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    // The wait also ends when openbox has died, so that a failed start does not cost the full
    // limit. Its result alone therefore proves nothing, and the check below asks again whether
    // openbox runs.
    const bool managed = WaitUntil([this] {
        return Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                   std::string::npos ||
               !windowManager_->Running();
    });
    if (!managed || !windowManager_->Running())
        failure_ = "openbox did not start: " + windowManager_->Errors();
}

DesktopSession::~DesktopSession() {
    // The window manager goes first, while its display still exists. The server is then waited
    // for, so no zombie stays behind; a signal that interrupts waitpid just repeats it.
    windowManager_.reset();
    if (server_ > 0) {
        kill(server_, SIGTERM);
        while (waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

std::string DesktopSession::Tool(const std::vector<std::string>& command) const {
    return Capture(command);
}

std::vector<WindowId> DesktopSession::Windows(pid_t pid, const std::string& name) const {
    // With --all a window must match both the process and the name; xdotool's default is that
    // either is enough. The name is a regular expression, so "^View NC Data$" asks for the whole
    // title.
    std::vector<WindowId> windows =
        WindowList(Tool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                         std::to_string(pid), "--name", name}));
    // A message box may carry the same title as the window that is looked for. WaitForMessageBox
    // finds those instead.
    std::erase_if(windows, [this](WindowId window) { return IsMessageBox(window); });
    return windows;
}

bool DesktopSession::IsMessageBox(WindowId window) const {
    // xprop prints the text in quotes, and with the quotes in the search a longer role that merely
    // contains these words does not match.
    return Property(window, "WM_WINDOW_ROLE").find("\"message-box\"") != std::string::npos;
}

// Gives 0 when none appears in time. It goes through VisibleWindows because Windows leaves message
// boxes out.
WindowId DesktopSession::WaitForMessageBox(pid_t pid) const {
    WindowId found = 0;
    WaitUntil([&] {
        for (WindowId window : VisibleWindows(pid))
            if (IsMessageBox(window)) {
                found = window;
                return true;
            }
        return false;
    });
    return found;
}

std::vector<WindowId> DesktopSession::VisibleWindows(pid_t pid) const {
    std::vector<WindowId> windows =
        WindowList(Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}));
    std::erase_if(windows, [this](WindowId window) { return !IsViewable(window); });
    return windows;
}

WindowId DesktopSession::WaitForWindow(pid_t pid, const std::string& name) const {
    WindowId found = 0;
    WaitUntil([&] {
        std::vector<WindowId> windows = Windows(pid, name);
        // Mapped is not enough: the window manager has placed it once it is
        // viewable, and only then do clicks and keys reach it.
        for (WindowId window : windows)
            if (IsViewable(window)) {
                found = window;
                return true;
            }
        return false;
    });
    return found;
}

std::string DesktopSession::Name(WindowId window) const {
    std::string name = Tool({"xdotool", "getwindowname", std::to_string(window)});
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

// The client area in screen pixels, without the title bar and borders. Lines missing from the
// output, as for a window that is gone, read as 0.
QRect DesktopSession::Geometry(WindowId window) const {
    const std::string info = Tool({"xwininfo", "-id", std::to_string(window)});
    return QRect(Field(info, "Absolute upper-left X:"), Field(info, "Absolute upper-left Y:"),
                 Field(info, "Width:"), Field(info, "Height:"));
}

QRect DesktopSession::FrameGeometry(WindowId window) const {
    QRect client = Geometry(window);
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const std::string text = Property(window, "_NET_FRAME_EXTENTS");
    // Without an '=' find gives npos; the min turns that into the text's length, so substr yields
    // an empty string instead of throwing, and the plain client area is returned below.
    std::vector<WindowId> extents = WindowList(text.substr(std::min(text.find('='), text.size())));
    if (extents.size() != 4)
        return client;
    // The property's order is left, right, top, bottom, but adjusted wants left, top, right,
    // bottom, hence 0, 2, 1, 3. Extents of 1, 1, 20, 5 move the top up by 20 and the bottom down
    // by 5.
    return client.adjusted(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]),
                           static_cast<int>(extents[1]), static_cast<int>(extents[3]));
}

QPoint DesktopSession::MaximizeButton(WindowId window) const {
    const QRect frame = FrameGeometry(window);
    const int title = Geometry(window).top() - frame.top();
    // Square buttons 8 pixels smaller than the title bar, 4 pixels apart
    // and 5 from the frame's right edge (measured on the screen).
    const int button = title - 8;
    // From the right edge this passes the margin, the outermost button and one gap, then goes half
    // a button further. With a title bar of 24 pixels the button is 16, so the point lies 5 + 16 +
    // 4 + 8 = 33 pixels left of the edge and 12 below the top.
    return {frame.right() - 5 - button - 4 - button / 2, frame.top() + title / 2};
}

bool DesktopSession::IsViewable(WindowId window) const {
    return Tool({"xwininfo", "-id", std::to_string(window)}).find("IsViewable") !=
           std::string::npos;
}

WindowId DesktopSession::ActiveWindow() const {
    std::string active = Property(0, "_NET_ACTIVE_WINDOW");
    std::vector<WindowId> ids =
        WindowList(active.substr(std::min(active.find('#'), active.size())));
    // Both an absent property and an id of 0x0 come out as 0, meaning no window is active.
    return ids.empty() ? 0 : ids.front();
}

// The window manager lists them from bottom to top, so the last one is topmost.
std::vector<WindowId> DesktopSession::Stacking() const {
    std::string list = Property(0, "_NET_CLIENT_LIST_STACKING");
    return WindowList(list.substr(std::min(list.find('#'), list.size())));
}

// Window 0 stands for the root window, where the window manager keeps its session-wide properties.
// An id of 0 left by a wait that ran out therefore asks the root, not nothing.
std::string DesktopSession::Property(WindowId window, const std::string& name) const {
    if (window == 0)
        return Tool({"xprop", "-root", name});
    return Tool({"xprop", "-id", std::to_string(window), name});
}

// Where a control lies on the screen, worked out from its template since X knows no such controls
// by id. An unknown template or control gives a null rectangle.
QRect DesktopSession::ControlRect(WindowId window, int templateId, int controlId) const {
    const platform::ui::DialogTemplate* form = nullptr;
    for (const platform::ui::DialogTemplate* t : resources::DialogTemplates())
        if (t->Id == templateId)
            form = t;
    if (!form)
        return {};
    const platform::ui::ControlTemplate* control = nullptr;
    for (const platform::ui::ControlTemplate& entry : form->Controls)
        if (entry.Id == controlId)
            control = &entry;
    if (!control)
        return {};
    const QRect client = Geometry(window);
    // Pixels per dialog unit, from the window's own size: its height is the
    // template's; its width too, but for the main window (cut at its expand
    // anchor) and the progress window (widened for a long title).
    const double perUnitY = static_cast<double>(client.height()) / form->Height;
    double perUnitX = static_cast<double>(client.width()) / form->Width;
    double extra = 0;
    if (templateId == kMainTemplate) {
        // A client 910 pixels wide gives (910 - 14) / 448 = 2 pixels per unit.
        perUnitX = static_cast<double>(client.width() - kMainExpandMargin) / kMainCloseRight;
    } else if (templateId == kProgressTemplate) {
        // Its width follows the title; the dialog font's units are as wide
        // as they are high in pixels (checked on the templates of fixed size).
        perUnitX = perUnitY;
        // Controls that end within 12 units of the template's right edge are taken to move with
        // the window's edge; the others keep their distance from the left. For a template 200
        // units wide at 2 pixels per unit in a client of 500 pixels, the shift is 500 - 400 = 100.
        const bool rightEdge = control->X + control->Width > form->Width - 12;
        if (rightEdge)
            extra = client.width() - form->Width * perUnitX;
    }
    const QPoint topLeft(static_cast<int>(control->X * perUnitX + extra),
                         static_cast<int>(control->Y * perUnitY));
    // A drop-down list's template height is that of its open list; closed,
    // it is one line high.
    const int height = control->Kind == platform::ui::ControlKind::DropList
                           ? std::min<int>(control->Height, kClosedComboHeight)
                           : control->Height;
    // Each edge is converted from its own position in units, not from a rounded width, so
    // neighbouring controls that share an edge in the template share it in pixels too.
    const QPoint bottomRight(static_cast<int>((control->X + control->Width) * perUnitX + extra),
                             static_cast<int>((control->Y + height) * perUnitY));
    // A QRect made from two points includes the second one, so one pixel is taken off: edges at 10
    // and 30 give a width of 20.
    return QRect(client.topLeft() + topLeft, client.topLeft() + bottomRight - QPoint(1, 1));
}

QPoint DesktopSession::ControlCentre(WindowId window, int templateId, int controlId) const {
    return ControlRect(window, templateId, controlId).center();
}

// Buttons are numbered as X does it: 1 is the left one, and 4 is a turn of the wheel upwards.
void DesktopSession::Click(const QPoint& at, int button) const {
    // xdotool's --sync waits for the pointer to move, which it never does
    // when it is there already (a second click on one point).
    const std::string where = Tool({"xdotool", "getmouselocation"});
    if (Field(where, "x:") == at.x() && Field(where, "y:") == at.y()) {
        Tool({"xdotool", "click", std::to_string(button)});
        return;
    }
    Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click",
          std::to_string(button)});
}

void DesktopSession::ClickControl(WindowId window, int templateId, int controlId) const {
    Click(ControlCentre(window, templateId, controlId));
}

// Blanks separate keys that are pressed one after the other, while a chord stays one word: "ctrl+a
// Delete" is two presses.
void DesktopSession::Key(const std::string& keys) const {
    std::vector<std::string> command = {"xdotool", "key", "--clearmodifiers"};
    std::istringstream words(keys);
    std::string word;
    while (words >> word)
        command.push_back(word);
    Tool(command);
}

void DesktopSession::Type(const std::string& text) const {
    Tool({"xdotool", "type", "--delay", "5", text});
}

// The whole screen, so the rectangles from Geometry and ControlRect apply to it unchanged. Each
// call writes over the same file, but the image is loaded before it returns, so earlier grabs stay
// as they were.
QImage DesktopSession::Grab() const {
    const std::string path = folder_ + "/grab.png";
    Tool({"import", "-window", "root", path});
    return QImage(QString::fromStdString(path));
}

void DesktopSession::Screenshot(const std::string& name, WindowId window) const {
    const std::string folder = std::string(VELMORA_BINARY_DIR) + "/screenshots-x11";
    std::filesystem::create_directories(folder);
    std::vector<std::string> command = {"import", "-window", "root"};
    // Window 0 keeps the whole screen. Otherwise the frame is cut out with a geometry such as
    // "640x480+100+50", and +repage drops the offset that the picture would still carry from the
    // full screen.
    if (window != 0) {
        QRect frame = FrameGeometry(window);
        command.insert(command.end(),
                       {"-crop",
                        std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + "+" +
                            std::to_string(frame.x()) + "+" + std::to_string(frame.y()),
                        "+repage"});
    }
    command.push_back(folder + "/" + name + ".png");
    Tool(command);
}

// The share of one pixel row, from left up to but not including right, that is clearly blue; greys
// and white have equal blue and red and do not count. Unlike InkShare it does not clip, so the row
// must lie on the picture.
double FilledShare(const QImage& screen, int y, int left, int right) {
    if (right <= left)
        return 0;
    int filled = 0;
    for (int x = left; x < right; ++x) {
        QColor colour = screen.pixelColor(x, y);
        if (colour.blue() > colour.red() + 60)
            ++filled;
    }
    return static_cast<double>(filled) / (right - left);
}

// The share of dark pixels in the part of the area that lies on the screen. Lightness runs from 0
// to 255 as the mean of the strongest and weakest channel, so black text counts, while pure blue
// at 127 does not. An image that failed to load has an empty rectangle and gives 0.
double InkShare(const QImage& screen, const QRect& area) {
    const QRect inside = area & screen.rect();
    if (inside.isEmpty())
        return 0;
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (screen.pixelColor(x, y).lightness() < 110)
                ++ink;
    return static_cast<double>(ink) / (inside.width() * inside.height());
}

} // namespace desktop
