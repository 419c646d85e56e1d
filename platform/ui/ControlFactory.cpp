#include "platform/ui/ControlFactory.h"

#include "platform/ui/ListBoxWidget.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/StaticControl.h"
#include "platform/ui/TextConversion.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>

#include <algorithm>

namespace platform::ui {

namespace {

constexpr char kTextProperty[] = "velmoraWindowText";
constexpr char kMultiLineProperty[] = "velmoraMultiLine";
// Icons are drawn at the system icon size whatever the control's size.
constexpr int kIconSize = 32;

void ShowButtonText(QAbstractButton* button) {
    QString text = ToQString(button->property(kTextProperty).toByteArray().toStdString());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (button->property(kMultiLineProperty).toBool()) {
        // Leave room for a check indicator or a push button's bevel.
        int room = button->width() - (qobject_cast<QPushButton*>(button) ? 8 : 22);
        text = WrapToWidth(text, button->font(), room);
    }
    button->setText(text);
}

Qt::FocusPolicy FocusFor(const ControlTemplate& entry) {
    return (entry.Style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
}

} // namespace

void SetButtonText(QWidget* widget, const std::string& text) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button)
        return;
    button->setProperty(kTextProperty, QByteArray::fromStdString(text));
    ShowButtonText(button);
}

std::string ButtonText(const QWidget* widget) {
    return widget->property(kTextProperty).toByteArray().toStdString();
}

namespace {

// One step per kind of control: each makes the widget with what its kind
// takes from the template. geometry starts as the template's rectangle in
// pixels; a kind whose widget has a size of its own changes it.

// Labels, frames, lines and pictures: never in the tab order.
QWidget* MakeStatic(const ControlTemplate& entry, QRect& geometry, QWidget* parent) {
    auto* label = new StaticControl(entry.Kind, entry.Style, parent);
    label->SetWindowText(entry.Text);
    if (entry.Kind == ControlKind::Bitmap) {
        // A bitmap control is as large as its picture; the pictures are
        // drawn for the template's size.
        label->SetPicture(LoadPicture(entry.Image, geometry.size()));
    } else if (entry.Kind == ControlKind::Icon) {
        geometry.setSize(QSize(kIconSize, kIconSize));
        label->SetPicture(LoadPicture(entry.Image, geometry.size()));
    } else if (entry.Kind == ControlKind::EtchedLine) {
        geometry.setHeight(2);
    }
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

QWidget* MakePushButton(const ControlTemplate& entry, QWidget* parent) {
    auto* button = new PushButton(parent);
    button->setAutoDefault(false);
    button->setFocusPolicy(FocusFor(entry));
    return button;
}

QWidget* MakeRadioButton(const ControlTemplate& entry, QWidget* parent) {
    auto* radio = new QRadioButton(parent);
    // Groups follow the template's group style; the dialog keeps one
    // button of a group checked.
    radio->setAutoExclusive(false);
    radio->setFocusPolicy(FocusFor(entry));
    return radio;
}

// A check box, or a push button that stays in when the style says so.
QWidget* MakeCheckBox(const ControlTemplate& entry, QWidget* parent) {
    QAbstractButton* button;
    if (entry.Style & kPushLike) {
        auto* push = new PushButton(parent);
        push->setCheckable(true);
        push->setAutoDefault(false);
        button = push;
    } else {
        button = new QCheckBox(parent);
    }
    button->setFocusPolicy(FocusFor(entry));
    return button;
}

// A multi-line edit wraps unless it scrolls sideways, and Tab leaves it.
QWidget* MakeMultiLineEdit(const ControlTemplate& entry, QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setLineWrapMode((entry.Style & (kAutoHScroll | kHScroll)) ? QPlainTextEdit::NoWrap
                                                                    : QPlainTextEdit::WidgetWidth);
    edit->setVerticalScrollBarPolicy((entry.Style & kVScroll) ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAlwaysOff);
    edit->setTabChangesFocus(true);
    edit->setPlainText(ToQString(entry.Text));
    edit->setFocusPolicy(FocusFor(entry));
    return edit;
}

QWidget* MakeEdit(const ControlTemplate& entry, QWidget* parent) {
    if (entry.Style & kMultiLine)
        return MakeMultiLineEdit(entry, parent);
    auto* edit = new QLineEdit(ToQString(entry.Text), parent);
    edit->setAlignment((entry.Style & kCentre) ? Qt::AlignCenter : Qt::AlignLeft);
    edit->setFrame((entry.Style & kBorder) != 0);
    edit->setFocusPolicy(FocusFor(entry));
    return edit;
}

QWidget* MakeListBox(const ControlTemplate& entry, QWidget* parent) {
    auto* list = new ListBoxWidget(parent);
    list->setVerticalScrollBarPolicy((entry.Style & kAlwaysShowScroll) ? Qt::ScrollBarAlwaysOn
                                     : (entry.Style & kVScroll)        ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy((entry.Style & kHScroll) ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
    if (!(entry.Style & kBorder))
        list->setFrameShape(QFrame::NoFrame);
    list->setFocusPolicy(FocusFor(entry));
    return list;
}

// The template's items, none selected. The template's height is that of the
// dropped-down list; the closed combo is as high as its font needs.
QWidget* MakeDropList(const ControlTemplate& entry, QRect& geometry, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    if (entry.Items)
        for (const QString& item : ToQString(entry.Items).split(QLatin1Char('\n')))
            combo->addItem(item);
    combo->setCurrentIndex(-1);
    combo->setFocusPolicy(FocusFor(entry));
    int closed = combo->sizeHint().height();
    int item = combo->fontMetrics().height() + 2;
    combo->setMaxVisibleItems(std::max(1, (geometry.height() - closed) / std::max(1, item)));
    geometry.setHeight(closed);
    return combo;
}

QWidget* MakeTrackbar(const ControlTemplate& entry, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setTickPosition((entry.Style & kTicksTop) ? QSlider::TicksAbove : QSlider::TicksBelow);
    slider->setFocusPolicy(FocusFor(entry));
    return slider;
}

// 0 to 100 %, empty, without a text: the progress window fills it.
QWidget* MakeProgressBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

QWidget* MakeWidgetOfKind(const ControlTemplate& entry, QRect& geometry, QWidget* parent) {
    switch (entry.Kind) {
    case ControlKind::Label:
    case ControlKind::GroupBox:
    case ControlKind::BlackFrame:
    case ControlKind::EtchedLine:
    case ControlKind::Bitmap:
    case ControlKind::Icon:
        return MakeStatic(entry, geometry, parent);
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        return MakePushButton(entry, parent);
    case ControlKind::RadioButton:
        return MakeRadioButton(entry, parent);
    case ControlKind::CheckBox:
        return MakeCheckBox(entry, parent);
    case ControlKind::Edit:
        return MakeEdit(entry, parent);
    case ControlKind::ListBox:
        return MakeListBox(entry, parent);
    case ControlKind::DropList:
        return MakeDropList(entry, geometry, parent);
    case ControlKind::Trackbar:
        return MakeTrackbar(entry, parent);
    case ControlKind::ProgressBar:
        return MakeProgressBar(parent);
    }
    return nullptr;
}

// What every kind takes alike: its place, a button's text (once it has its
// width, for the wrapping), and the hidden and disabled styles.
void ApplyCommonStyle(QWidget& widget, const ControlTemplate& entry, const QRect& geometry) {
    widget.setGeometry(geometry);
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        button->setProperty(kMultiLineProperty, (entry.Style & kMultiLine) != 0);
        SetButtonText(button, entry.Text);
    }
    if (entry.Style & kHidden)
        widget.setVisible(false);
    if (entry.Style & kDisabled)
        widget.setEnabled(false);
}

} // namespace

QWidget* MakeControl(const ControlTemplate& entry, const QRect& pixels, QWidget* parent) {
    QRect geometry = pixels;
    QWidget* widget = MakeWidgetOfKind(entry, geometry, parent);
    ApplyCommonStyle(*widget, entry, geometry);
    return widget;
}

} // namespace platform::ui
