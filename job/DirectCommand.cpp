/*
 * Copies a direct command's text into a block one byte longer: "!MT;" takes five.
 */
#include "job/DirectCommand.h"

#include <cstring>

namespace job {

platform::GlobalBlock MakeDirectCommandBlock(const std::string& command) {
    platform::GlobalBlock block(command.size() + 1);
    std::memcpy(block.Data(), command.data(), command.size());
    return block;
}

} // namespace job
