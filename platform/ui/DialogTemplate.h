#pragma once

#include <cstdint>
#include <span>

namespace platform::ui {

// A dialog template as data: the window's caption, font and size, and its
// controls in template order. Template order is the tab order, and a control
// with the Group style starts a new group (radio buttons count within their
// group). Geometry is in dialog units; Dialog converts it with the base units
// of the template's font.

enum class ControlKind : std::uint8_t {
    Label,      // static text
    GroupBox,   // frame with a title
    Bitmap,     // static showing a bitmap resource, sized to the control
    Icon,       // static showing an icon resource
    BlackFrame, // static drawn as a black rectangle
    EtchedLine, // static drawn as an etched horizontal line
    PushButton,
    DefPushButton, // the default push button of its dialog
    RadioButton,   // auto radio button
    CheckBox,      // auto check box
    Edit,
    ListBox,
    DropList, // combo box of the drop-down list kind (no edit field)
    Trackbar,
    ProgressBar,
};

// Style bits of a control. Names follow what the style means, not the value
// of any other system's constant.
enum ControlStyle : std::uint32_t {
    kGroup = 1u << 0,        // starts a group (radio groups, arrow-key groups)
    kTabStop = 1u << 1,      // reached with the Tab key
    kHidden = 1u << 2,       // not visible when the dialog opens
    kDisabled = 1u << 3,     // disabled when the dialog opens
    kNotify = 1u << 4,       // static: reports clicks; list box: reports selection
    kSunken = 1u << 5,       // static: sunken edge
    kMultiLine = 1u << 6,    // button: wraps its text; edit: several lines
    kCentre = 1u << 7,       // text centred horizontally
    kVCentre = 1u << 8,      // text centred vertically
    kPushLike = 1u << 9,     // check box drawn as a push button
    kAutoHScroll = 1u << 10, // edit: scrolls horizontally instead of wrapping
    kBorder = 1u << 11,
    kVScroll = 1u << 12,
    kHScroll = 1u << 13,
    kWantReturn = 1u << 14,        // multi-line edit: Enter inserts a line break
    kOwnerDrawVariable = 1u << 15, // list box drawn by its owner, items of own height
    kHasStrings = 1u << 16,        // owner-drawn list box keeps the item texts
    kNoIntegralHeight = 1u << 17,
    kUseTabStops = 1u << 18, // list box: expands tab characters
    kWantKeyboardInput = 1u << 19,
    kAlwaysShowScroll = 1u << 20, // list box: scroll bar shown even when not needed
    kRealSize = 1u << 21,         // icon: drawn at its own size, not stretched
    kAutoTicks = 1u << 22,        // trackbar: tick marks at every tick frequency
    kTicksTop = 1u << 23,         // trackbar: ticks above the channel
    kSelRange = 1u << 24,         // trackbar: shows a selection range
};

// Style bits of the dialog window.
enum DialogStyle : std::uint32_t {
    kCaption = 1u << 0,
    kSysMenu = 1u << 1,
    kMinimizeBox = 1u << 2,
    kModalFrame = 1u << 3,
    kSystemModal = 1u << 4, // stays on top of other windows
    kAppWindow = 1u << 5,   // shown on the task bar
};

struct ControlTemplate {
    int Id; // resource id; -1 for a control without one
    ControlKind Kind;
    std::uint32_t Style; // ControlStyle bits
    const char* Text;    // caption, "" for none
    short X, Y, Width, Height;
    int Image = 0;               // picture resource of a Bitmap or Icon control
    const char* Items = nullptr; // combo items that come with the template, '\n'-separated
};

struct DialogTemplate {
    int Id;
    const char* Caption;
    const char* FontName; // the face the template names
    int PointSize;
    short Width, Height; // client area in dialog units
    std::uint32_t Style; // DialogStyle bits
    std::span<const ControlTemplate> Controls;
};

// The templates that dialogs are built from: the program hands its own in
// at start-up, before it makes the first dialog (a later call replaces
// them). They must outlive every dialog.
void SetDialogTemplates(std::span<const DialogTemplate* const> templates);

// The handed-in template with that id; nullptr for an unknown id (and for
// every id before SetDialogTemplates).
const DialogTemplate* FindDialogTemplate(int id);

// Every handed-in template, for tools that show or check them all.
std::span<const DialogTemplate* const> AllDialogTemplates();

} // namespace platform::ui
