// Velmora's dialog templates, kept as data: ids, kinds, styles, texts and
// geometry in dialog units, in template order (= tab order; kGroup starts a
// group). platform/ui builds the windows from these tables.

#include "resources/DialogTemplates.h"

#include <array>

namespace resources {

namespace {

using namespace platform::ui;
using K = ControlKind;

// The maker's web address, shown and opened by the link control 1052 of the
// main window and the About box.
constexpr const char* kMakerAddress = "www.tarnby.example";

constexpr const char* kModelItems = "ZK-9\nZK-7\nBL-40\nBL-30\nBL-25\nBL-10\nBL-LOOP";

// Owner-drawn list boxes of the main window (ports, NC data).
constexpr std::uint32_t kIconList =
    kNotify | kOwnerDrawVariable | kHasStrings | kNoIntegralHeight | kBorder | kVScroll | kTabStop;

// 100: About box.
// clang-format off
constexpr ControlTemplate kAbout[] = {
    {-1, K::Icon, 0, "", 7, 7, 20, 20, 128},
    {-1, K::Label, kGroup, "Velmora Version 1.11", 35, 8, 119, 8},
    {-1, K::Label, kGroup, "Spooler for Tarnby\nengraving machines", 35, 21, 98, 21},
    {1, K::DefPushButton, kGroup | kTabStop, "OK", 178, 43, 50, 14},
    {1052, K::Label, kGroup, kMakerAddress, 35, 49, 86, 8},
};
// clang-format on

// 102: main window. "&" marks a mnemonic (Alt with the next character):
// the numbered steps are Alt+1 to Alt+7. The first radio button of each
// group and the preset list take part in the Tab order; the window sets
// that order itself (MainWindow), left column first.
// clang-format off
constexpr ControlTemplate kMain[] = {
    {-1, K::Label, kGroup, "Preset:", 7, 48, 24, 8},
    {1040, K::ListBox,
     kNotify | kUseTabStops | kNoIntegralHeight | kWantKeyboardInput | kAlwaysShowScroll |
         kVScroll | kHScroll | kBorder | kTabStop,
     "", 7, 59, 97, 139},
    {-1, K::GroupBox, 0, "&1. Vise Selection", 118, 48, 141, 72},
    {1021, K::Bitmap, kNotify | kSunken, "", 129, 61, 29, 33, 139},
    {1019, K::Bitmap, kNotify | kSunken, "", 173, 360, 29, 33, 138},
    {1020, K::Bitmap, kNotify | kSunken, "", 179, 61, 29, 33, 137},
    {1023, K::Bitmap, kNotify | kSunken, "", 219, 61, 29, 33, 149},
    {1016, K::RadioButton, kGroup | kTabStop, "Flat", 135, 98, 27, 10},
    {1017, K::RadioButton, 0, "Cutting", 171, 398, 38, 10},
    {1018, K::RadioButton, 0, "Rotary", 178, 98, 37, 10},
    {1024, K::RadioButton, 0, "Inside", 218, 98, 35, 10},
    {-1, K::GroupBox, 0, "&3. Method", 118, 127, 95, 55},
    {1032, K::Icon, kNotify | kRealSize, "", 176, 139, 20, 20, 157},
    {1038, K::Icon, kNotify | kRealSize, "", 135, 140, 20, 20, 156},
    {1037, K::RadioButton, kGroup | kTabStop, "Engraving", 164, 167, 45, 10},
    {1039, K::RadioButton, 0, "Cutting", 125, 167, 36, 10},
    {-1, K::GroupBox, 0, "&4. Surface Measurement", 228, 127, 113, 55},
    {1010, K::Icon, kNotify | kRealSize, "", 311, 139, 20, 20, 133},
    {1008, K::Icon, kNotify | kRealSize, "", 234, 140, 20, 20, 131},
    {1009, K::Icon, kNotify | kRealSize, "", 270, 139, 20, 20, 132},
    {1006, K::RadioButton, kMultiLine | kGroup | kTabStop, "N/A", 311, 166, 26, 10},
    {1004, K::RadioButton, kMultiLine, "Height", 234, 166, 36, 10},
    {1005, K::RadioButton, kMultiLine, "Slope", 270, 166, 39, 10},
    {-1, K::GroupBox, 0, "&5. Feed Rate", 118, 196, 222, 45},
    {1034, K::Edit, kCentre | kAutoHScroll | kBorder | kTabStop, "", 126, 216, 37, 14},
    {1033, K::Trackbar, kAutoTicks | kTicksTop | kSelRange | kTabStop, "Slider1", 172, 209, 98,
     22},
    {-1, K::Label, kGroup, "Preset:", 45, 380, 24, 8},
    {1035, K::DropList, kVScroll | kTabStop, "", 45, 389, 50, 177},
    {-1, K::GroupBox, 0, "NC Data Information", 357, 48, 92, 112},
    {1015, K::Label, kGroup, "Static", 364, 63, 78, 90},
    {-1, K::Label, kGroup, "Communication Port:", 7, 255, 69, 8},
    {1001, K::ListBox, kIconList, "", 7, 265, 97, 65},
    {-1, K::Label, kGroup, "&6. NC Data:", 123, 255, 38, 8},
    {1011, K::ListBox, kIconList, "", 118, 265, 145, 65},
    {1022, K::PushButton, kTabStop, "&Open...", 28, 349, 39, 14},
    {1012, K::PushButton, kTabStop, "&Remove", 109, 347, 39, 14},
    {1013, K::PushButton, kTabStop, "&View", 239, 252, 24, 12},
    {1014, K::PushButton, kMultiLine | kCentre | kVCentre | kTabStop, "&7. Transmit", 270, 265,
     70, 65},
    {-1, K::GroupBox, kHidden, "Machine Control", 357, 169, 92, 78},
    {1030, K::CheckBox, kPushLike | kMultiLine | kTabStop, "E&xternal Device On/Off", 363, 183,
     80, 17},
    {1031, K::CheckBox, kPushLike | kMultiLine | kTabStop, "Spind&le On/Off", 363, 203, 80, 17},
    {1029, K::PushButton, kMultiLine | kTabStop, "&Tool Change", 363, 223, 80, 17},
    {2, K::PushButton, kTabStop, "&Close", 356, 309, 92, 21},
    {1007, K::CheckBox, kTabStop | kHidden, "Show All", 63, 255, 45, 10},
    {1036, K::CheckBox, kMultiLine | kVCentre | kTabStop, "Turn ON\nBefore Cutting", 280, 92,
     57, 20},
    {1025, K::PushButton, kTabStop, "&Save as...", 69, 347, 39, 14},
    {1041, K::PushButton, kTabStop | kHidden, "&Add new...", 7, 203, 52, 14},
    {1042, K::PushButton, kTabStop | kHidden, "&Delete", 63, 203, 41, 14},
    {1043, K::PushButton, kTabStop | kHidden, "Save c&hanges", 7, 221, 97, 16},
    {1026, K::PushButton, kTabStop, "O&ption...", 356, 256, 92, 17},
    {1046, K::PushButton, kTabStop, "Transmit Co&mmand...", 356, 275, 92, 17},
    {1002, K::CheckBox, kPushLike | kTabStop, ">>", 323, 250, 17, 14},
    {1050, K::GroupBox, 0, "&2. Coolant", 274, 48, 67, 72},
    {1048, K::BlackFrame, 0, "", 285, 214, 49, 17},
    {-1, K::Label, kGroup, "1", 168, 221, 8, 8},
    {-1, K::Label, kGroup, "32", 270, 221, 8, 8},
    {1049, K::DropList, kVScroll | kTabStop, "", 91, 8, 92, 49, 0, kModelItems},
    {-1, K::Label, kGroup, "Machine Model:", 34, 11, 54, 8},
    {-1, K::Icon, 0, "", 7, 4, 20, 20, 155},
    {1044, K::Icon, kNotify | kRealSize, "", 296, 64, 20, 20, 158},
    {-1, K::EtchedLine, 0, "", 0, 30, 460, 1},
    {1051, K::CheckBox, kTabStop, "&Edit Preset", 7, 204, 51, 10},
    {1052, K::Label, kGroup, kMakerAddress, 255, 11, 86, 9},
};
// clang-format on

// 140: View NC Data. Its OK button lies outside the visible area on purpose:
// it holds the focus when the dialog opens, so Enter ends the dialog. The
// tool-path picture (1026, a frame that the dialog fills) and its "Fit"
// button sit right of the text box, which keeps its place; the OK button
// moved right with the dialog's grown edge.
// clang-format off
constexpr ControlTemplate kViewNc[] = {
    {1, K::DefPushButton, kTabStop, "OK", 623, 174, 50, 14},
    {2, K::PushButton, kTabStop, "Close", 191, 234, 43, 16},
    {1025, K::Edit, kMultiLine | kWantReturn | kVScroll | kBorder | kTabStop, "", 7, 7, 180, 243},
    {1027, K::PushButton, kTabStop, "Fit", 191, 7, 43, 16},
    {1026, K::BlackFrame, 0, "", 239, 7, 290, 243},
};
// clang-format on

// 151: Option.
// clang-format off
constexpr ControlTemplate kOption[] = {
    {1, K::DefPushButton, kTabStop, "OK", 129, 78, 50, 14},
    {2, K::PushButton, kTabStop, "Cancel", 129, 96, 50, 14},
    {-1, K::Label, kGroup, "Dwell after coolant on:", 7, 21, 73, 8},
    {-1, K::Label, kGroup, "Dwell after coolant off:", 7, 65, 72, 8},
    {1044, K::Edit, kBorder | kAutoHScroll | kTabStop, "", 7, 34, 36, 14},
    {1045, K::Edit, kBorder | kAutoHScroll | kTabStop, "", 7, 78, 36, 14},
    {-1, K::Label, kGroup, "seconds", 46, 36, 29, 8},
    {-1, K::Label, kGroup, "seconds", 46, 81, 29, 8},
    {1049, K::DropList, kVScroll | kTabStop | kHidden, "", 124, 33, 55, 49, 0,
     "ZK-7\nBL-40\nBL-25\nBL-10\nBL-LOOP"},
    {-1, K::Label, kHidden, "Machine:", 124, 21, 31, 8},
};
// clang-format on

// 152: Command Transmission.
// clang-format off
constexpr ControlTemplate kCommand[] = {
    {1, K::DefPushButton, kTabStop, "&Transmit", 205, 188, 50, 30},
    {2, K::PushButton, kTabStop, "Close", 205, 230, 50, 14},
    {1045, K::Edit, kMultiLine | kWantReturn | kVScroll | kBorder | kTabStop, "", 7, 42, 189, 202},
    {-1, K::Label, 0,
     "Input correct command on the text box below. Then click  \"Transmit\" button.", 7, 12, 248,
     8},
    {-1, K::Label, 0, "Commands to transmit:", 7, 31, 77, 8},
};
// clang-format on

// 226: Input.
// clang-format off
constexpr ControlTemplate kInput[] = {
    {1, K::DefPushButton, kTabStop, "OK", 164, 7, 50, 14},
    {2, K::PushButton, kTabStop, "Cancel", 164, 24, 50, 14},
    {1373, K::Label, kGroup, "Static", 7, 7, 153, 8},
    {1083, K::Edit, kBorder | kAutoHScroll | kTabStop, "", 7, 24, 144, 14},
};
// clang-format on

// 408: progress window (no title bar; created hidden).
// clang-format off
constexpr ControlTemplate kProgress[] = {
    {2, K::PushButton, kTabStop, "", 120, 28, 9, 11},
    {1181, K::ProgressBar, kBorder, "Progress1", 3, 30, 115, 8},
    {1372, K::Label, 0, "Progress", 3, 18, 125, 8},
    {1373, K::Label, 0, "Title", 3, 3, 118, 8},
    {1114, K::PushButton, kHidden | kDisabled, "", 120, 9, 9, 11},
};
// clang-format on

constexpr std::uint32_t kPlainDialog = kCaption | kSysMenu | kModalFrame;

constexpr DialogTemplate kTemplates[] = {
    {100, "About Velmora", "Tahoma", 9, 235, 64, kPlainDialog, kAbout},
    {102, "Velmora Spooler for Tarnby Engraving Machines", "MS Sans Serif", 9, 455, 337,
     kPlainDialog | kMinimizeBox | kSystemModal | kAppWindow, kMain},
    {140, "View NC Data", "MS Sans Serif", 9, 536, 257, kPlainDialog, kViewNc},
    {151, "Option", "MS Sans Serif", 9, 186, 117, kPlainDialog, kOption},
    {152, "Command Transmission", "MS Sans Serif", 9, 262, 251, kPlainDialog, kCommand},
    {226, "Input", "MS Sans Serif", 9, 221, 45, kPlainDialog, kInput},
    {408, "", "MS Sans Serif", 9, 130, 42, kModalFrame, kProgress},
};

constexpr auto kTemplateList = [] {
    std::array<const DialogTemplate*, std::size(kTemplates)> list{};
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = &kTemplates[i];
    return list;
}();

} // namespace

std::span<const platform::ui::DialogTemplate* const> DialogTemplates() { return kTemplateList; }

} // namespace resources
