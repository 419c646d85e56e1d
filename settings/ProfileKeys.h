#pragma once

#include "platform/PrivateProfile.h"

#include <string>
#include <vector>

namespace settings {

// Every key of the application profile, with its section and the default a
// read returns when the key is missing. Readers and writers go through these
// helpers only, so the table below is the one place that names a key.

struct IntKey {
    const char* Section;
    const char* Key;
    int Default;
};

struct TextKey {
    const char* Section;
    const char* Key;
    const char* Default;
};

inline constexpr char kSectionVelmora[] = "Velmora";
inline constexpr char kSectionHollivar[] = "Hollivar";

// Machine model index 0..6, -1 when none was chosen yet.
inline constexpr IntKey kMachineType{kSectionVelmora, "MachineType", -1};
// 1 lists every serial port, 0 only the ports recognised as USB adapters.
inline constexpr IntKey kShowAllPorts{kSectionVelmora, "ShowAllPorts", 0};
// Check state of the ">>" button: 1 expanded, 0 collapsed.
inline constexpr IntKey kExpand{kSectionVelmora, "Expand", 1};
// Ring vise of the last rotary job sent: 0 outside ("Rotary"), 1 "Inside".
inline constexpr IntKey kRingMode{kSectionVelmora, "RingMode", 0};
// Surface measurement of the last flat job sent: 0 N/A, 1 Height, 2 Slope.
// The settings rules read it with the default 1 (see ReadInt's override).
inline constexpr IntKey kSlope{kSectionVelmora, "Slope", 2};
// Coolant dwell times in seconds, decimal text written with "%g".
inline constexpr TextKey kDwellAfterCoolantOn{kSectionVelmora, "DwellAfterCoolantOn", "0"};
inline constexpr TextKey kDwellAfterCoolantOff{kSectionVelmora, "DwellAfterCoolantOff", "0"};
// Beginning of the port list item text to select after each refill; written
// only by something outside Velmora.
inline constexpr TextKey kLastPort{kSectionHollivar, "LastPort", ""};

// "LastMaterial%d": name of the preset last selected for a job family
// (PresetType -1, 0 or 1), default "".
TextKey LastMaterialKey(int presetType);

int ReadInt(const IntKey& key);
int ReadInt(const IntKey& key, int defaultOverride);
[[nodiscard]] bool WriteInt(const IntKey& key, int value);

std::string ReadText(const TextKey& key);
[[nodiscard]] bool WriteText(const TextKey& key, const std::string& value);

// A dwell time: the text's leading decimal number, 0 when there is none.
double ReadDwell(const TextKey& key);

// Keys to write together with WriteEntries: one replacement of the profile,
// so either all of them reach it or none does.
platform::ProfileEntry IntEntry(const IntKey& key, int value);
platform::ProfileEntry TextEntry(const TextKey& key, const std::string& value);
// A dwell time formatted with "%g" (six significant digits).
platform::ProfileEntry DwellEntry(const TextKey& key, double seconds);
// False when nothing was written; platform::LastProfileError() says why.
[[nodiscard]] bool WriteEntries(const std::vector<platform::ProfileEntry>& entries);

} // namespace settings
