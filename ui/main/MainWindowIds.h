/*
 * Gives the main window's controls the compile-time numbers by which its code shows, greys, reads
 * or clicks them; as plain ints, a mixed-up id still compiles.
 */
#pragma once

namespace ui::id {

// Resource ids of the main window's controls (template 102).
inline constexpr int kClose = 2;
inline constexpr int kShowAllPortsCheck = 1007;
inline constexpr int kPortList = 1001;
inline constexpr int kExpandButton = 1002;
inline constexpr int kMeasureHeightRadio = 1004;
inline constexpr int kMeasureSlopeRadio = 1005;
// Stays enabled for every model, so a choice remains when height and slope are both greyed.
inline constexpr int kMeasureNoneRadio = 1006;
// A separate control from its radio button, so both ids must be enabled or greyed together.
inline constexpr int kHeightPicture = 1008;
inline constexpr int kSlopePicture = 1009;
inline constexpr int kNonePicture = 1010;
inline constexpr int kNcDataList = 1011;
// Also sent as a click by the list's menu entry and the Delete key, which take their caption from
// this button.
inline constexpr int kRemove = 1012;
inline constexpr int kView = 1013;
inline constexpr int kTransmit = 1014;
inline constexpr int kInfo = 1015;
inline constexpr int kViseFlatRadio = 1016;
// For a flat job ShowJobVises keeps this enabled even where the model's layout has no flat vise.
inline constexpr int kViseCuttingRadio = 1017;
inline constexpr int kViseRotaryRadio = 1018;
inline constexpr int kCuttingPicture = 1019;
inline constexpr int kRotaryPicture = 1020;
inline constexpr int kFlatPicture = 1021;
inline constexpr int kOpen = 1022;
inline constexpr int kInsidePicture = 1023;
inline constexpr int kViseInsideRadio = 1024;
inline constexpr int kSaveAs = 1025;
inline constexpr int kOption = 1026;
inline constexpr int kToolChange = 1029;
inline constexpr int kExternalDevice = 1030;
inline constexpr int kSpindle = 1031;
inline constexpr int kEngravingPicture = 1032;
inline constexpr int kFeedSlider = 1033;
inline constexpr int kFeedRate = 1034;
inline constexpr int kMaterialList = 1035;
inline constexpr int kCoolantCheck = 1036;
inline constexpr int kMethodEngravingRadio = 1037;
inline constexpr int kMethodCuttingPicture = 1038;
inline constexpr int kMethodCuttingRadio = 1039;
inline constexpr int kPresetList = 1040;
inline constexpr int kAddPreset = 1041;
inline constexpr int kDeletePreset = 1042;
inline constexpr int kSavePreset = 1043;
inline constexpr int kCoolantPicture = 1044;
inline constexpr int kTransmitCommand = 1046;
inline constexpr int kSpeedIndicator = 1048;
// Index 1 here selects 19200 baud in BaudRateOf, any other 115200.
inline constexpr int kModelList = 1049;
inline constexpr int kCoolantGroup = 1050;
inline constexpr int kEditPreset = 1051;
inline constexpr int kWebLink = 1052;

} // namespace ui::id
