/*
 * Builds a window from a template on top of Qt and drives it with numbered messages and commands.
 * Create makes the controls, lets the window register its handlers and then initialises it; after
 * that, Qt signals, keys and timers are turned into calls of Dispatch or DispatchCommand, which
 * run the registered handler or a default. DoModal wraps this in Create, a modal loop or an
 * installed hook, and DestroyWindow, and returns what EndDialog stored. Focus, radio group and
 * text methods share the control list, the id map and the Tab order that BuildControls fills.
 */
#include "platform/ui/Dialog.h"

#include "platform/WindowMessages.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/ListBoxWidget.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/StaticControl.h"
#include "platform/ui/TextConversion.h"
#include "platform/ui/WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QShowEvent>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace platform::ui {

namespace {

// Guards CurrentHook: SetModalHook and DoModal hold it while they touch the hook.
std::mutex& HookLock() {
    static std::mutex lock;
    return lock;
}

Dialog::ModalHook& CurrentHook() {
    static Dialog::ModalHook hook;
    return hook;
}

// Runs before the delegated constructor, so an unknown id throws before the window exists.
const DialogTemplate& TemplateOrThrow(int id) {
    const DialogTemplate* found = FindDialogTemplate(id);
    if (!found)
        throw std::invalid_argument("no dialog template " + std::to_string(id));
    return *found;
}

// Id in the low 16 bits, notification in the high 16: id 5 with notification 2 gives 0x00020005.
// Dispatch takes them apart again.
constexpr std::uintptr_t MakeCommandParam(int id, int notification) {
    return (static_cast<std::uintptr_t>(notification & 0xFFFF) << 16) |
           static_cast<std::uintptr_t>(id & 0xFFFF);
}

// The trackbar's scroll code of a slider action.
int ScrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    // Dragging the slider ends up here.
    default:
        return SB_THUMBTRACK;
    }
}

// Bare dialog surface, or a static control that reports no clicks: a right click there may open
// the system menu.
bool IsFreeArea(QWidget* child) {
    if (!child)
        return true;
    auto* label = qobject_cast<StaticControl*>(child);
    return label && !label->Notifies();
}

} // namespace

Dialog::Dialog(int templateId, QWidget* parent) : Dialog(TemplateOrThrow(templateId), parent) {}

// A plain pointer without ownership or lock. It becomes the parent of windows made without one.
static Dialog*& MainWindowSlot() {
    static Dialog* window = nullptr;
    return window;
}

Dialog::Dialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent ? parent : ApplicationMainWindow()), template_(dialogTemplate) {
    systemMenu_ = new QMenu(this);
}

Dialog::~Dialog() {
    // Without this, later windows would be given a destroyed parent.
    if (MainWindowSlot() == this)
        MainWindowSlot() = nullptr;
    // Derived windows run DestroyWindow in their own destructors, while their
    // handlers can still run; here only the timers stop.
    for (auto& [id, timer] : timers_)
        timer->stop();
}

void Dialog::SetApplicationMainWindow(Dialog* window) { MainWindowSlot() = window; }
Dialog* Dialog::ApplicationMainWindow() { return MainWindowSlot(); }

Dialog::ModalHook Dialog::SetModalHook(ModalHook hook) {
    std::lock_guard guard(HookLock());
    // The old hook is handed back so that a caller can restore it afterwards.
    ModalHook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

QRect Dialog::MapDialogRect(const QRect& du) const {
    return platform::ui::MapDialogRect(du, units_);
}

void Dialog::Create() {
    // DoModal calls this on every run, so a window that was created earlier must pass through
    // unchanged.
    if (created_)
        return;
    QFont font = DialogFont(template_.FontName, template_.PointSize);
    setFont(font);
    // The units come from the font, and the sizes of the window and of its controls come from the
    // units, so this must precede every MapDialogRect call.
    units_ = BaseUnitsOf(font);

    // An application window (the main window) is a normal top-level window
    // with its own task bar entry; the others are dialogs of their owner.
    Qt::WindowFlags flags =
        ((template_.Style & kAppWindow) ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint;
    if (template_.Style & kCaption)
        flags |= Qt::WindowTitleHint;
    else
        flags |= Qt::FramelessWindowHint;
    if (template_.Style & kSysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (template_.Style & kMinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (template_.Style & kSystemModal)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowTitle(ToQString(template_.Caption));
    setFixedSize(MapDialogRect(QRect(0, 0, template_.Width, template_.Height)).size());

    if (template_.Style & kSysMenu) {
        if (template_.Style & kMinimizeBox)
            systemMenu_->addAction(tr("Mi&nimize"), this, [this] { showMinimized(); });
        // Sent as a message, not as a direct close, so that a registered WM_CLOSE handler gets its
        // say.
        systemMenu_->addAction(tr("&Close"), this, [this] { Dispatch(WM_CLOSE, 0, 0); });
        // The window manager owns the title-bar menu, so the window offers
        // its own on a right click on a free area and on these keys.
        for (const QKeySequence& key :
             {QKeySequence(Qt::ALT | Qt::Key_Space), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
            auto* shortcut = new QShortcut(key, this);
            connect(shortcut, &QShortcut::activated, this,
                    [this] { PopupSystemMenu(mapToGlobal(QPoint(0, 0))); });
        }
    }

    // Order matters: the controls must exist before handlers are declared, and both before
    // OnInitDialog. As created_ is set first, a text that OnInitDialog puts into an edit already
    // reaches its EN_CHANGE handler.
    BuildControls();
    DeclareMessageMap();
    created_ = true;
    // A false result means that the focus is to stay where OnInitDialog left it.
    if (OnInitDialog())
        FocusFirstTabStop();
}

void Dialog::BuildControls() {
    for (const ControlTemplate& entry : template_.Controls) {
        QRect pixels = MapDialogRect(QRect(entry.X, entry.Y, entry.Width, entry.Height));
        QWidget* widget = MakeControl(entry, pixels, this);
        widget->setProperty("controlId", entry.Id);
        // Pointers to the template's own entries are kept, so the entries must stay in place as
        // long as the window lives.
        controls_.emplace_back(&entry, widget);
        // Controls with id -1 stay out of the map: they cannot be found by id and are reached
        // through controls_ alone. Of several controls with one id, the first is the one found.
        if (entry.Id != -1)
            byId_.emplace(entry.Id, widget);
        if ((entry.Style & kTabStop) && entry.Id != -1)
            tabOrder_.push_back(entry.Id);
        // Connected after MakeControl has set the initial text, so that text raises no
        // notification.
        ConnectNotifications(entry, widget);
        BindLabelMnemonic(entry, widget);
    }
}

void Dialog::BindLabelMnemonic(const ControlTemplate& entry, QWidget* widget) {
    auto* label = qobject_cast<StaticControl*>(widget);
    if (!label || (entry.Kind != ControlKind::Label && entry.Kind != ControlKind::GroupBox))
        return;
    const QString text = QString::fromUtf8(entry.Text);
    // The first "&" followed by another character counts: "&Port" gives Alt+P.
    const QRegularExpressionMatch mark = QRegularExpression(QStringLiteral("&([^&])")).match(text);
    if (!mark.hasMatch())
        return;
    label->SetShowMnemonic(true);
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+") + mark.captured(1)), this);
    connect(shortcut, &QShortcut::activated, this,
            [this, entry = &entry] { FocusFromLabel(entry); });
}

// A group box leads to the first entry of the Tab order inside its frame; a label leads to the
// next control after it in the template that is in the Tab order. Candidates that cannot take the
// focus are passed over, and if none is left the focus stays where it is.
void Dialog::FocusFromLabel(const ControlTemplate* label) {
    QWidget* target = nullptr;
    if (label->Kind == ControlKind::GroupBox) {
        // Both rectangles are in dialog units from the template, so later moves of the widgets do
        // not count.
        const QRect frame(label->X, label->Y, label->Width, label->Height);
        for (int id : tabOrder_) {
            const ControlTemplate* entry = EntryOf(id);
            if (!entry)
                continue;
            // A radio group counts when any of its buttons lies in the frame.
            bool inside = false;
            for (int member :
                 entry->Kind == ControlKind::RadioButton ? RadioGroup(id) : std::vector<int>{id})
                if (const ControlTemplate* m = EntryOf(member))
                    inside = inside || frame.contains(QRect(m->X, m->Y, m->Width, m->Height));
            // The assignment is meant: target stays null when this entry cannot take the focus,
            // and the search goes on.
            if (inside && (target = FocusTargetOf(id, true)))
                break;
        }
    } else {
        bool after = false;
        for (const auto& [entry, widget] : controls_) {
            // Compared by address, since labels may share the id -1.
            if (entry == label) {
                after = true;
                continue;
            }
            if (!after || entry->Id == -1)
                continue;
            // A radio button leads to its group's entry of the Tab order.
            int id = entry->Id;
            // With buttons 20, 21 and 22 in one group, each of them is looked up as 20.
            if (entry->Kind == ControlKind::RadioButton && !RadioGroup(id).empty())
                id = RadioGroup(id).front();
            if (std::find(tabOrder_.begin(), tabOrder_.end(), id) != tabOrder_.end() &&
                (target = FocusTargetOf(id, true)))
                break;
        }
    }
    if (target)
        target->setFocus(Qt::ShortcutFocusReason);
}

// Replaces the order taken from the template. It must come after BuildControls, which appends its
// ids to whatever the list holds. Ids left out are no longer reached by Tab.
void Dialog::SetTabOrder(std::vector<int> ids) { tabOrder_ = std::move(ids); }

bool Dialog::Available(const QWidget* widget, bool seenOnly) const {
    // isHidden tells whether the control itself was hidden. isVisible would be false for every
    // control while the window is not yet shown, and Create sets the first focus at that time.
    return widget && widget->isEnabled() && !widget->isHidden() &&
           widget->focusPolicy() != Qt::NoFocus && (!seenOnly || InVisibleArea(widget));
}

bool Dialog::InVisibleArea(const QWidget* widget) const {
    // A control that the templates place outside the client area (or that a
    // window's narrowed width cuts off) cannot be seen: the focus on it
    // would vanish from the screen. Its action stays on its shortcut.
    return rect().intersects(widget->geometry());
}

// For a radio button the whole group is one stop: its checked button if that can take the focus,
// else the first one that can. Null when nothing qualifies.
QWidget* Dialog::FocusTargetOf(int id, bool seenOnly) const {
    QWidget* widget = Control(id);
    if (!qobject_cast<QRadioButton*>(widget))
        return Available(widget, seenOnly) ? widget : nullptr;
    QWidget* first = nullptr;
    for (int member : RadioGroup(id)) {
        auto* radio = qobject_cast<QRadioButton*>(Control(member));
        if (!Available(radio, seenOnly))
            continue;
        if (radio->isChecked())
            return radio;
        if (!first)
            first = radio;
    }
    return first;
}

bool Dialog::focusNextPrevChild(bool next) {
    if (tabOrder_.empty())
        return QDialog::focusNextPrevChild(next);
    // The control that has the focus (or holds the widget that has it), and
    // its place in the Tab order; a radio button stands at its group's.
    QWidget* current = focusWidget();
    // The focus may be on a widget inside a control; climbing to the nearest one with a controlId
    // finds the control itself.
    while (current && current != this && !current->property("controlId").isValid())
        current = current->parentWidget();
    const int count = static_cast<int>(tabOrder_.size());
    int at = -1;
    if (current && current != this) {
        int id = current->property("controlId").toInt();
        for (int i = 0; i < count && at < 0; ++i) {
            const int entry = tabOrder_[static_cast<std::size_t>(i)];
            if (entry == id) {
                at = i;
            } else if (qobject_cast<QRadioButton*>(Control(entry))) {
                // Whichever button of the group has the focus, Tab moves on from the group's entry
                // and does not step through its buttons.
                const std::vector<int> group = RadioGroup(entry);
                if (std::find(group.begin(), group.end(), id) != group.end())
                    at = i;
            }
        }
    }
    const int step = next ? 1 : -1;
    // Without a known place the search starts just outside the list: from -1 forwards reaches 0,
    // and from 4 of 4 backwards reaches 3.
    int from = at < 0 ? (next ? -1 : count) : at;
    for (int tried = 1; tried <= count; ++tried) {
        // The second modulo lifts negative results: from 0 backwards with 4 entries gives -1, then
        // 3. Trying count times also covers the starting entry, last.
        const int i = ((from + step * tried) % count + count) % count;
        if (QWidget* target = FocusTargetOf(tabOrder_[static_cast<std::size_t>(i)], true)) {
            target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void Dialog::ConnectNotifications(const ControlTemplate& entry, QWidget* widget) {
    const int id = entry.Id;
    // Must come before the QAbstractButton case, which a radio button would match too. The event
    // filter catches its arrow keys.
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        radio->installEventFilter(this);
        connect(radio, &QRadioButton::clicked, this, [this, radio, id] {
            // An auto radio button: the clicked one is checked, the others of
            // its group are cleared.
            for (int member : RadioGroup(id))
                if (auto* other = qobject_cast<QRadioButton*>(Control(member));
                    other && other != radio)
                    other->setChecked(false);
            // The buttons are not auto-exclusive, so a click on the checked one has just cleared
            // it; this checks it again. setChecked raises no clicked signal, so the handler does
            // not call itself.
            radio->setChecked(true);
            NotifyFromControl(id, BN_CLICKED);
        });
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // clicked comes from the operator or from click(), not from setChecked, so CheckButton
        // causes no command.
        connect(button, &QAbstractButton::clicked, this,
                [this, id] { NotifyFromControl(id, BN_CLICKED); });
    } else if (auto* label = qobject_cast<StaticControl*>(widget)) {
        connect(label, &StaticControl::Clicked, this,
                [this, id] { NotifyFromControl(id, STN_CLICKED); });
        connect(label, &StaticControl::DoubleClicked, this,
                [this, id] { NotifyFromControl(id, STN_DBLCLK); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // The filter turns focus changes into EN_SETFOCUS and EN_KILLFOCUS. textChanged also fires
        // when the program sets the text, so handlers see those changes as well.
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this,
                [this, id] { NotifyFromControl(id, EN_CHANGE); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        text->installEventFilter(this);
        connect(text, &QPlainTextEdit::textChanged, this,
                [this, id] { NotifyFromControl(id, EN_CHANGE); });
    } else if (auto* list = qobject_cast<ListBoxWidget*>(widget)) {
        connect(list, &ListBoxWidget::SelectionChangedByUser, this,
                [this, id] { NotifyFromControl(id, LBN_SELCHANGE); });
        connect(list, &ListBoxWidget::DoubleClicked, this,
                [this, id] { NotifyFromControl(id, LBN_DBLCLK); });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // activated reports the operator's choice, also when the same item is chosen again;
        // setCurrentIndex does not raise it.
        connect(combo, &QComboBox::activated, this, [this, id] {
            NotifyFromControl(id, CBN_SELCHANGE);
            NotifyFromControl(id, CBN_SELENDOK);
        });
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        // Every key, wheel turn, click or drag of the operator's is reported,
        // also one that cannot move the slider (Left at the minimum, a click
        // at the end of the track): a trackbar tells its parent each action.
        // The action's position is taken first, so the handler reads it as
        // the slider's value; positions set by the program report nothing.
        connect(slider, &QSlider::actionTriggered, this, [this, slider, id](int action) {
            slider->setValue(slider->sliderPosition());
            // The control's id travels as lParam, so one WM_HSCROLL handler can tell several
            // sliders apart.
            Dispatch(WM_HSCROLL, static_cast<std::uintptr_t>(ScrollCodeOf(action)), id);
        });
        connect(slider, &QSlider::sliderReleased, this,
                [this, id] { Dispatch(WM_HSCROLL, SB_ENDSCROLL, id); });
    }
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    // A field that fails to convert keeps the window open.
    if (UpdateData(true))
        EndDialog(static_cast<int>(platform::IDOK));
}

void Dialog::OnCancel() { EndDialog(static_cast<int>(platform::IDCANCEL)); }

int Dialog::DoModal() {
    Create();
    ended_ = false;
    ModalHook hook;
    {
        std::lock_guard guard(HookLock());
        // Copied under the lock and called after its release: a hook that sets another hook or
        // opens another modal window would otherwise wait on itself.
        hook = CurrentHook();
    }
    if (hook) {
        show();
        int answer = hook(*this);
        // A result that the window set through EndDialog while the hook ran wins over the hook's
        // answer.
        if (!ended_)
            EndDialog(answer);
    } else {
        // Tells EndDialog that it must leave exec and not merely hide the window.
        inModalLoop_ = true;
        exec();
        inModalLoop_ = false;
    }
    // Done here so that WM_DESTROY handlers run while the derived window is still whole.
    DestroyWindow();
    return result_;
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    // done ends exec without passing through accept or reject, which are overridden below to send
    // commands.
    if (inModalLoop_)
        done(result);
    else
        hide();
}

void Dialog::DestroyWindow() {
    if (destroyed_ || !created_)
        return;
    // Set before the dispatch, so a WM_DESTROY handler that calls DestroyWindow again returns at
    // once. Timers stop after the handler, which catches one that it starts.
    destroyed_ = true;
    Dispatch(WM_DESTROY, 0, 0);
    for (auto& [id, timer] : timers_)
        timer->stop();
    hide();
}

QWidget* Dialog::Control(int id) const {
    auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

const ControlTemplate* Dialog::EntryOf(int id) const {
    for (const auto& [entry, widget] : controls_)
        if (entry->Id == id)
            return entry;
    return nullptr;
}

QRect Dialog::ControlRect(int id) const {
    QWidget* widget = Control(id);
    return widget ? widget->geometry() : QRect();
}

void Dialog::SetCaption(const std::string& caption) { setWindowTitle(ToQString(caption)); }
std::string Dialog::Caption() const { return ToStdString(windowTitle()); }

void Dialog::SetItemText(int id, const std::string& text) {
    // Id 0 stands for the window itself, here and in ItemText.
    if (id == 0) {
        SetCaption(text);
        return;
    }
    QWidget* widget = Control(id);
    if (!widget)
        return;
    // A combo box takes a text from its list; for any other, findText gives -1 and the selection
    // is cleared. List boxes, sliders and progress bars ignore the call.
    if (auto* label = qobject_cast<StaticControl*>(widget))
        label->SetWindowText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        SetButtonText(button, text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(ToQString(text));
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget))
        multi->setPlainText(DisplayText(text));
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setCurrentIndex(combo->findText(ToQString(text)));
}

std::string Dialog::ItemText(int id) const {
    if (id == 0)
        return Caption();
    QWidget* widget = Control(id);
    if (!widget)
        return {};
    if (auto* label = qobject_cast<StaticControl*>(widget))
        return label->WindowText();
    // The text as it was set, without the line breaks that wrapping adds to the shown one.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return ButtonText(button);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return ToStdString(edit->text());
    if (auto* multi = qobject_cast<QPlainTextEdit*>(widget))
        return WindowTextFromEdit(multi->toPlainText());
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentIndex() < 0 ? std::string() : ToStdString(combo->currentText());
    return {};
}

int Dialog::IsButtonChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    return button && button->isChecked() ? 1 : 0;
}

void Dialog::CheckButton(int id, int state) {
    // Any state but 0 checks the button, and IsButtonChecked then reads it back as 1.
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
        button->setChecked(state != 0);
}

void Dialog::ShowItem(int id, bool show) {
    if (QWidget* widget = Control(id))
        widget->setVisible(show);
}

void Dialog::EnableItem(int id, bool enable) {
    if (QWidget* widget = Control(id))
        widget->setEnabled(enable);
}

std::vector<int> Dialog::RadioGroup(int firstId) const {
    // The radio buttons, in template order, of the group that holds firstId:
    // a group runs from a control with the group style up to the next one.
    std::vector<int> current;
    bool found = false;
    for (const auto& [entry, widget] : controls_) {
        // With the group style on A and C, the radio buttons A, B, C and D give {A, B} for B and
        // {C, D} for C. Other controls between the buttons are skipped without ending the group.
        // An id that is no radio button gives an empty list.
        if (entry->Style & kGroup) {
            if (found)
                break;
            current.clear();
        }
        if (entry->Kind == ControlKind::RadioButton) {
            current.push_back(entry->Id);
            found = found || entry->Id == firstId;
        }
    }
    return found ? current : std::vector<int>();
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

std::intptr_t Dialog::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // A blocking queued call to the own thread would deadlock, so it is dispatched directly.
    if (QThread::currentThread() == thread())
        return Dispatch(message, wParam, lParam);
    std::intptr_t result = 0;
    // The captures by reference hold because the caller waits until the handler has run. It must
    // therefore hold no lock that the handler needs.
    QMetaObject::invokeMethod(
        this, [&] { result = Dispatch(message, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

void Dialog::SendCommand(int id, int notification) {
    SendMessage(platform::WM_COMMAND, MakeCommandParam(id, notification), 0);
}

void Dialog::PressButton(int id) {
    // click() and not a bare command, so that check marks and radio groups change as they do under
    // the mouse. A disabled button does nothing and does not fall through to the command below.
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) {
        if (button->isEnabled())
            button->click();
        return;
    }
    // Ids 1 and 2 without a button are the OK and cancel commands.
    if (id == static_cast<int>(platform::IDOK) || id == static_cast<int>(platform::IDCANCEL))
        SendCommand(id, BN_CLICKED);
}

std::intptr_t Dialog::Dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Commands are looked up by id and notification in commands_, so a handler registered for
    // WM_COMMAND itself is not reached. lParam is dropped and the result is 0.
    if (message == platform::WM_COMMAND) {
        DispatchCommand(static_cast<int>(wParam & 0xFFFF),
                        static_cast<int>((wParam >> 16) & 0xFFFF));
        return 0;
    }
    // A handler replaces the default: one for WM_CLOSE must end the window itself if it is to
    // close.
    auto found = messages_.find(message);
    if (found != messages_.end())
        return found->second(wParam, lParam);
    // Default handling.
    if (message == WM_CLOSE)
        DispatchCommand(static_cast<int>(platform::IDCANCEL), BN_CLICKED);
    return 0;
}

void Dialog::DispatchCommand(int id, int notification) {
    // Likewise, a handler for the OK or cancel id runs in place of OnOK or OnCancel and has to
    // call them if it wants their effect.
    auto found = commands_.find({id, notification});
    if (found != commands_.end()) {
        found->second();
        return;
    }
    if (notification == BN_CLICKED && id == static_cast<int>(platform::IDOK))
        OnOK();
    else if (notification == BN_CLICKED && id == static_cast<int>(platform::IDCANCEL))
        OnCancel();
}

void Dialog::NotifyFromControl(int id, int notification) {
    // Drops what comes from controls without an id and whatever arrives before the handlers are
    // declared.
    if (id == -1 || !created_)
        return;
    DispatchCommand(id, notification);
}

void Dialog::OnCommand(int id, int notification, CommandHandler handler) {
    // A second registration for the same pair replaces the first.
    commands_[{id, notification}] = std::move(handler);
}

void Dialog::OnMessage(unsigned message, MessageHandler handler) {
    messages_[message] = std::move(handler);
}

void Dialog::SetTimer(unsigned id, int milliseconds) {
    QTimer*& timer = timers_[id];
    // Connected once per id: a second connection would deliver each tick twice. Setting a running
    // timer again restarts it with the new interval.
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { Dispatch(WM_TIMER, id, 0); });
    }
    timer->start(milliseconds);
}

void Dialog::KillTimer(unsigned id) {
    auto found = timers_.find(id);
    if (found != timers_.end())
        found->second->stop();
}

bool Dialog::IsTimerRunning(unsigned id) const {
    auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

int Dialog::TimerInterval(unsigned id) const {
    auto found = timers_.find(id);
    return found == timers_.end() ? -1 : found->second->interval();
}

bool Dialog::FireTimer(unsigned id) {
    // A stopped timer cannot be fired by hand. The handler runs before the call returns, and the
    // timer's own countdown goes on as before.
    if (!IsTimerRunning(id))
        return false;
    Dispatch(WM_TIMER, id, 0);
    return true;
}

void Dialog::AppendSystemMenuItem(unsigned command, const std::string& text) {
    // The menu exists from the constructor on, but items added before Create stand above its own
    // entries.
    systemMenu_->addSeparator();
    QAction* action = systemMenu_->addAction(ToQString(text));
    action->setData(command);
    connect(action, &QAction::triggered, this,
            [this, command] { Dispatch(WM_SYSCOMMAND, command, 0); });
}

void Dialog::PopupSystemMenu(const QPoint& globalPosition) {
    // popup returns at once; the choice arrives later through the action's signal.
    if (!systemMenu_->isEmpty())
        systemMenu_->popup(globalPosition);
}

int Dialog::MessageBox(const std::string& text, platform::BoxButtons buttons,
                       platform::BoxIcon icon) {
    return platform::ShowMessageBox(
        platform::MessageBoxRequest{text, platform::ApplicationTitle(), buttons, icon, 0});
}

void Dialog::FocusFirstTabStop() {
    for (int id : tabOrder_)
        if (QWidget* target = FocusTargetOf(id)) {
            target->setFocus(Qt::TabFocusReason);
            return;
        }
}

bool Dialog::MoveWithinRadioGroup(QWidget* from, int step) {
    int id = from->property("controlId").toInt();
    std::vector<int> group = RadioGroup(id);
    if (group.size() < 2)
        return false;
    int count = static_cast<int>(group.size());
    int index = 0;
    while (index < count && group[static_cast<std::size_t>(index)] != id)
        ++index;
    // Stops short of count, so the search does not come back to the starting button. With 3
    // buttons, index 2 and step 1 give 0, and index 0 with step -1 gives 2.
    for (int tried = 1; tried < count; ++tried) {
        int next = ((index + step * tried) % count + count) % count;
        auto* target = qobject_cast<QRadioButton*>(Control(group[static_cast<std::size_t>(next)]));
        // Hidden, disabled and unseen buttons (outside the client area)
        // are skipped.
        if (target && target->isEnabled() && !target->isHidden() && InVisibleArea(target)) {
            target->setFocus(Qt::OtherFocusReason);
            // The click checks the button, clears the others and sends BN_CLICKED through the
            // handler in ConnectNotifications.
            target->click();
            return true;
        }
    }
    return false;
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && placePending_ &&
        windowHandle()->isExposed()) {
        // Cleared before placing, so later exposures leave a window that the operator has moved
        // where it is.
        placePending_ = false;
        PlaceOnScreen(*this);
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        if (auto* radio = qobject_cast<QRadioButton*>(watched)) {
            auto* key = static_cast<QKeyEvent*>(event);
            int step = 0;
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
                step = 1;
            else if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
                step = -1;
            if (step != 0) {
                MoveWithinRadioGroup(radio, step);
                // Consumed even if no button could be reached; otherwise Qt would move the focus
                // by its own rules.
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)))
            NotifyFromControl(widget->property("controlId").toInt(),
                              event->type() == QEvent::FocusIn ? EN_SETFOCUS : EN_KILLFOCUS);
    }
    return QDialog::eventFilter(watched, event);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // Sent as a command, so a registered cancel handler sees Escape just like a click.
        SendCommand(static_cast<int>(platform::IDCANCEL), BN_CLICKED);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A focused push button is pressed; otherwise the default push button,
        // or the OK command when there is none.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        // A checkable push button stands for a check box, so Enter on it goes to the default
        // button and does not toggle it.
        if (focused && !focused->isCheckable() && focused->isEnabled()) {
            focused->click();
            return;
        }
        for (const auto& [entry, widget] : controls_)
            if (entry->Kind == ControlKind::DefPushButton && widget->isEnabled()) {
                qobject_cast<QPushButton*>(widget)->click();
                return;
            }
        SendCommand(static_cast<int>(platform::IDOK), BN_CLICKED);
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

void Dialog::closeEvent(QCloseEvent* event) {
    // The title-bar close goes through the window's own close handling, which
    // by default is the cancel command; the window ends through EndDialog.
    event->ignore();
    Dispatch(WM_CLOSE, 0, 0);
}

void Dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; placing it again would move it under the operator.
    if (!isWindow() || event->spontaneous())
        return;
    PlaceOnScreen(*this, cascadeSteps_);
    // The cascade offset serves one showing and is then used up.
    cascadeSteps_ = 0;
    // Once the window manager has framed the window (its first exposure),
    // the place is checked with the real frame.
    placePending_ = true;
    // The native window exists by now, which it need not do in Create. The flag keeps the filter
    // from being installed at every showing.
    if (QWindow* handle = windowHandle(); handle && !watchingHandle_) {
        handle->installEventFilter(this);
        watchingHandle_ = true;
    }
}

void Dialog::contextMenuEvent(QContextMenuEvent* event) {
    if (IsFreeArea(childAt(event->pos()))) {
        PopupSystemMenu(event->globalPos());
        event->accept();
        return;
    }
    QDialog::contextMenuEvent(event);
}

// Qt's own ways of ending a dialog are turned into commands, so the handlers and the field check
// run before EndDialog closes anything.
void Dialog::reject() { SendCommand(static_cast<int>(platform::IDCANCEL), BN_CLICKED); }
void Dialog::accept() { SendCommand(static_cast<int>(platform::IDOK), BN_CLICKED); }

} // namespace platform::ui
