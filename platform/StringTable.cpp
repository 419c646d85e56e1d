/*
 * Looks up fixed interface texts by number and fills one string argument into them, without any
 * printf-style formatting.
 */
#include "platform/StringTable.h"

#include <utility>

namespace platform {

namespace {

struct Entry {
    unsigned Id;
    const char* Text;
};

// Order and gaps don't matter, since LoadString scans from the top; of two equal ids the first
// would win.
constexpr Entry kStrings[] = {
    {101, "&About Velmora..."},
    {102, "No communication port is found\r\n\r\nCheck if the engraver is connected to PC "
          "correctly, then try again."},
    {105, "Transmitting to %s..."},
    {106, "Do you want to cancel transmission ?"},
    {107, "%d%% Transmitted."},
    {108, "Input new preset name."},
    {109, "Do you want to delete %s ?"},
    {110, "Do you want to save changes to %s ?"},
    {63651, "Engraver must be stopped to cancel.\nStop engraver now."},
    {63652, "Engraver stopped..."},
    {63654, "Communication port doesn't exist or is being used by other application."},
    {63655, "Unexpected communication error occured.\r\n\r\nTry again."},
};

} // namespace

std::string LoadString(unsigned id) {
    for (const Entry& entry : kStrings)
        if (entry.Id == id)
            return entry.Text;
    return {};
}

std::string FormatString(const std::string& pattern, const std::string& argument) {
    std::string text = pattern;
    // Other marks such as "%d%%" stay as they are, and inserted text isn't searched again:
    // "Transmitting to %s..." with "a%s" gives "Transmitting to a%s...".
    std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

} // namespace platform
