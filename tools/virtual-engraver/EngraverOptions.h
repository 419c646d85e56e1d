#pragma once

#include <cstdint>
#include <string>

// How the virtual engraver behaves; see main.cpp's --help for the meaning.
struct EngraverOptions {
    std::string PortName; // "" = the lowest free COM number
    std::string Description = "Virtual USB Engraver";
    std::uint32_t Baud = 115200; // line rate; 10 bits a byte (8N1)
    std::uint64_t BufferSize = 4096;
    std::uint64_t HighWater = 0;   // 0 = three quarters of the buffer
    std::uint64_t LowWater = 0;    // 0 = a third of the high-water mark
    std::uint64_t ProcessRate = 0; // bytes/s worked off the buffer; 0 = at once
    std::uint64_t HoldAfter = 0;   // 0 = never
    std::uint64_t VanishAfter = 0; // 0 = never
    std::string OutputPath;
    std::string SummaryPath;
};
