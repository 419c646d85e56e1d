#pragma once

// The jobs the preview benches draw, made in memory.

#include "job/JobSettings.h"

#include <cstdio>
#include <random>
#include <string>

namespace bench {

// A flat job on the ZK-9 measured by "Slope".
inline job::JobSettings Flat() {
    job::JobSettings s;
    s.ModelIndex = 0;
    s.ViseIndex = 0;
    s.MeasureIndex = 2;
    s.FeedRateText = "10mm/s";
    return s;
}

// Moves from one random point of a 100 x 100 mm square to the next, one in
// ten a rapid: every move crosses much of the picture.
inline std::string RandomText(int moves) {
    std::mt19937 random(28);
    std::uniform_real_distribution<double> at(0.0, 100.0);
    std::string t = "G21\r\nG90\r\nG00 X0 Y0 Z1\r\nG01 Z-0.1 F300\r\n";
    t.reserve(static_cast<std::size_t>(moves) * 24);
    char line[64];
    for (int i = 0; i < moves; ++i) {
        const int n = std::snprintf(line, sizeof line, "G0%d X%.3f Y%.3f\r\n", i % 10 == 9 ? 0 : 1,
                                    at(random), at(random));
        t.append(line, static_cast<std::size_t>(n));
    }
    t += "G00 Z1\r\nM30\r\n";
    return t;
}

// A 120 x 60 mm raster: rows 0.06 mm apart cut in 0.05 mm steps.
inline std::string HatchText(int blocks) {
    std::string t = "G21\r\nG90\r\nG00 X0 Y0 Z1\r\nG01 Z-0.1 F300\r\n";
    t.reserve(static_cast<std::size_t>(blocks) * 24);
    char line[64];
    int done = 0;
    for (int row = 0; done < blocks; ++row) {
        const double y = row * 0.06;
        for (int step = 0; step <= 2400 && done < blocks; ++step, ++done) {
            const int n = std::snprintf(line, sizeof line, "G01 X%.2f Y%.2f\r\n", step * 0.05,
                                        y + ((step * 7 + row) % 5) * 0.01);
            t.append(line, static_cast<std::size_t>(n));
        }
        const int n = std::snprintf(line, sizeof line, "G00 X0 Y%.2f\r\n", y + 0.06);
        t.append(line, static_cast<std::size_t>(n));
    }
    t += "G00 Z1\r\nM30\r\n";
    return t;
}

} // namespace bench
