#pragma once

#include "platform/GlobalBlock.h"

#include <string>

namespace job {

// The machine's direct commands: a few characters ending in ";", sent as a
// job of their own with no line ending (the texts are the machine's own; do
// not alter).
inline constexpr char kExternalDeviceOn[] = "!ED1;";
inline constexpr char kExternalDeviceOff[] = "!ED0;";
inline constexpr char kSpindleOn[] = "!SR1;";
inline constexpr char kSpindleOff[] = "!SR0;";
inline constexpr char kToolChange[] = "!MT;";
inline constexpr char kViseFlatCommand[] = "!VA0;";
inline constexpr char kViseCuttingCommand[] = "!VA1;";
inline constexpr char kViseRotaryCommand[] = "!VB0;";
inline constexpr char kViseInsideCommand[] = "!VB1;";
inline constexpr char kViseFlatAnyCommand[] = "!VA;"; // either flat vise

// The job block of a direct command: the command text and its terminating
// zero byte, so the machine receives the text followed by one zero byte
// (an empty command gives a block of that one byte).
platform::GlobalBlock MakeDirectCommandBlock(const std::string& command);

} // namespace job
