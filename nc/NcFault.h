#pragma once

#include <cstdint>
#include <string>

namespace nc {

// Why a text cannot be sent as it stands. The analyzer keeps the first fault
// it meets; a job with a fault is refused with Message, which names the line.
struct NcFault {
    bool Found = false;
    std::int32_t Line = 0; // 1-based line of the block in the text that was walked
    std::string Message;   // complete sentence for the operator
};

} // namespace nc
