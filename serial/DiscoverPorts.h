#pragma once

#include <string>
#include <vector>

namespace serial {

// Longest device description kept, in characters.
inline constexpr std::size_t kMaxDescriptionLength = 255;

// The present serial ports: for every device whose port name is "COM"
// (any case) followed by digits only, its number and its description (cut to
// kMaxDescriptionLength; "" when the device has none), in the order the
// enumeration lists them, duplicates kept. Both lists are emptied first.
// Returns false, with both lists empty, when the enumeration is not
// available; true when it ran, even if it found nothing.
bool DiscoverPorts(std::vector<unsigned>& numbers, std::vector<std::string>& descriptions);

// The same, with a third list in the same order: the device each port was
// found at, which a job for that port opens (a name looked up again later
// could lead to another device). With warnings, the declarations that the
// enumeration leaves out are said there, a line each. With identities, a
// fourth list: each device's DeclaredNodeIdentity.
bool DiscoverPorts(std::vector<unsigned>& numbers, std::vector<std::string>& descriptions,
                   std::vector<std::string>& devicePaths,
                   std::vector<std::string>* warnings = nullptr,
                   std::vector<std::string>* identities = nullptr);

} // namespace serial
