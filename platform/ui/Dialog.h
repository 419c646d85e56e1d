#pragma once

#include "platform/MessageBox.h"
#include "platform/MessageTarget.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/WindowUserData.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QTimer;

namespace platform::ui {

// A dialog window built from a template: every control is made in template
// order (which is the tab order), placed by converting its dialog units with
// the dialog font's base units, and reachable by its resource id. Handlers
// are bound by (control id, notification) and by window message in the
// window's DeclareMessageMap. Messages can be sent from any thread
// (SendMessage blocks until the window has handled it).
//
// Life: construct, Create (controls, message map, OnInitDialog) or DoModal
// (Create, then run until EndDialog), DestroyWindow (WM_DESTROY handlers).
class Dialog : public QDialog, public platform::MessageTarget, public WindowUserData {
    Q_OBJECT
public:
    using CommandHandler = std::function<void()>;
    using MessageHandler = std::function<std::intptr_t(std::uintptr_t, std::intptr_t)>;
    // Runs a modal dialog in place of the operator: called with the created,
    // shown dialog; ends it (EndDialog, PressButton) and returns the result.
    using ModalHook = std::function<int(Dialog&)>;

    // Throws std::invalid_argument when no template has templateId: every
    // id is one of ours, so a missing one is a programming error.
    explicit Dialog(int templateId, QWidget* parent = nullptr);
    explicit Dialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~Dialog() override;

    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Builds the window from its template and initialises it (once; later
    // calls do nothing). A dialog always has its template: the constructor
    // throws without one.
    void Create();
    bool IsCreated() const { return created_; }
    // Create, show and run the dialog until EndDialog; then DestroyWindow.
    int DoModal();
    void EndDialog(int result);
    int Result() const { return result_; }
    bool HasEnded() const { return ended_; }
    // Runs the WM_DESTROY handlers once and stops the timers.
    void DestroyWindow();

    static ModalHook SetModalHook(ModalHook hook);

    // Placement: each time the window is shown it is put inside its
    // screen's available area with its title bar visible; the first time
    // also moved steps cascade steps right and down (a further instance's
    // window, which would otherwise open exactly on the first one's).
    void SetCascadeSteps(int steps) { cascadeSteps_ = steps; }

    // The application's main window: the owner of dialogs made without one.
    static void SetApplicationMainWindow(Dialog* window);
    static Dialog* ApplicationMainWindow();

    const DialogTemplate& Template() const { return template_; }
    const BaseUnits& Units() const { return units_; }
    QRect MapDialogRect(const QRect& dialogUnits) const;

    // Controls by resource id; nullptr when the template has none.
    QWidget* Control(int id) const;
    template <typename T> T* ControlAs(int id) const { return qobject_cast<T*>(Control(id)); }
    // Every control in template order, with its template entry.
    const std::vector<std::pair<const ControlTemplate*, QWidget*>>& Controls() const {
        return controls_;
    }
    // Control geometry in client coordinates.
    QRect ControlRect(int id) const;

    // Window text of a control (or of the dialog for id 0).
    void SetItemText(int id, const std::string& text);
    std::string ItemText(int id) const;
    int IsButtonChecked(int id) const;
    void CheckButton(int id, int state);
    void ShowItem(int id, bool show);
    void EnableItem(int id, bool enable);
    void SetCaption(const std::string& caption);
    std::string Caption() const;

    // The field exchange: ReadControls is UpdateData(true), WriteControls
    // UpdateData(false). Returns false when a field failed to convert.
    bool UpdateData(bool saveAndValidate);

    // Radio group helpers (template order, radio buttons only).
    std::vector<int> RadioGroup(int firstId) const;

    // Keyboard. The Tab order: by default the controls with a tab stop in
    // template order; a window may give its own (ids; a radio button with a
    // tab stop stands for its group). Tab and Shift+Tab, the arrow keys in a
    // radio group and the label mnemonics skip hidden and disabled controls
    // and those outside the visible client area; entering a radio group
    // focuses its checked button (else its first available one).
    void SetTabOrder(std::vector<int> ids);
    // Where the focus goes for a tab-order entry; nullptr when unavailable
    // (hidden, disabled, or with seenOnly outside the visible area).
    QWidget* FocusTargetOf(int id, bool seenOnly = false) const;
    // Focuses the first available control of the Tab order, also one
    // outside the visible area (a dialog may keep its default button there
    // on purpose, so that Enter ends it).
    void FocusFirstTabStop();

    // Sends a window message with send semantics; any thread.
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    // Sends WM_COMMAND for (id, notification).
    void SendCommand(int id, int notification);
    // Presses a button as the operator would (click, with its notification).
    void PressButton(int id);

    // Timers by id: WM_TIMER with wParam = id.
    void SetTimer(unsigned id, int milliseconds);
    void KillTimer(unsigned id);
    bool IsTimerRunning(unsigned id) const;
    int TimerInterval(unsigned id) const;
    // Delivers WM_TIMER for a running timer at once (tests). False if the
    // timer is not running.
    bool FireTimer(unsigned id);

    // Window menu: appends a separator and an item whose selection sends
    // WM_SYSCOMMAND with the command id.
    void AppendSystemMenuItem(unsigned command, const std::string& text);
    QMenu* SystemMenu() const { return systemMenu_; }
    void PopupSystemMenu(const QPoint& globalPosition);

    // A message box with the application's name as caption.
    int MessageBox(const std::string& text, platform::BoxButtons buttons, platform::BoxIcon icon);

    void SetUserData(std::uint32_t value) override { userData_ = value; }
    std::uint32_t UserData() const override { return userData_; }

protected:
    // The one place where a window binds its handlers.
    virtual void DeclareMessageMap() {}
    virtual void DoDataExchange(DataExchange& dx) { (void)dx; }
    // Base: the first WriteControls. Returning true gives the focus to the
    // first control with a tab stop.
    virtual bool OnInitDialog();
    // Base OK: ReadControls, then EndDialog(IDOK) when it succeeded.
    virtual void OnOK();
    // Base cancel: EndDialog(IDCANCEL).
    virtual void OnCancel();

    void OnCommand(int id, int notification, CommandHandler handler);
    void OnMessage(unsigned message, MessageHandler handler);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void accept() override;

private:
    friend class DataExchange;

    void BuildControls();
    void ConnectNotifications(const ControlTemplate& entry, QWidget* widget);
    std::intptr_t Dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void DispatchCommand(int id, int notification);
    void NotifyFromControl(int id, int notification);
    bool MoveWithinRadioGroup(QWidget* from, int step);
    bool focusNextPrevChild(bool next) override;
    // A label's or group box's mnemonic ("&1. Vise Selection", Alt+1): the
    // focus goes to the first control of the Tab order inside the group
    // box, or for a label to the next one after it in template order.
    void BindLabelMnemonic(const ControlTemplate& entry, QWidget* label);
    void FocusFromLabel(const ControlTemplate* label);
    bool Available(const QWidget* widget, bool seenOnly) const;
    // Whether any of the control lies inside the client area.
    bool InVisibleArea(const QWidget* widget) const;
    const ControlTemplate* EntryOf(int id) const;

    const DialogTemplate& template_;
    BaseUnits units_;
    bool created_ = false;
    bool destroyed_ = false;
    bool inModalLoop_ = false;
    bool ended_ = false;
    int result_ = 0;
    std::uint32_t userData_ = 0;
    int cascadeSteps_ = 0;
    bool placePending_ = false;
    bool watchingHandle_ = false;
    std::vector<std::pair<const ControlTemplate*, QWidget*>> controls_;
    std::vector<int> tabOrder_;
    std::map<int, QWidget*> byId_;
    std::map<std::pair<int, int>, CommandHandler> commands_;
    std::map<unsigned, MessageHandler> messages_;
    std::map<unsigned, QTimer*> timers_;
    QMenu* systemMenu_ = nullptr;
};

template <typename Member> void DataExchange::Control(int id, Member& member) {
    if (!member.IsAttached())
        if (QWidget* widget = dialog_.Control(id))
            member.Attach(widget);
}

} // namespace platform::ui
