#pragma once

#include <string>

// The NC text with short moves added after its second line, so that its
// job takes about two seconds at 115200 baud (about 22 kB). A machine that
// holds the line (or vanishes) after a few bytes must find the job still
// being sent: on a loaded machine the engraver may read its first bytes
// late, and a job of a few hundred bytes (a few milliseconds on the line)
// would by then be sent whole.
inline std::string HeldJob(const std::string& nc) {
    std::string moves;
    for (int i = 0; i < 2000; ++i)
        moves += "G01 X" + std::to_string(i % 10) + " Y" + std::to_string(i % 7) + "\r\n";
    std::size_t second = nc.find('\n');
    second = second == std::string::npos ? second : nc.find('\n', second + 1);
    if (second == std::string::npos)
        return nc + moves;
    return nc.substr(0, second + 1) + moves + nc.substr(second + 1);
}
