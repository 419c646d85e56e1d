/*
 * Looks for the next LF from a byte offset, after checking whether the offset already begins a
 * line. In "G1\nG2\n", offset 1 gives 3 and offset 3 stays 3.
 */
#include "serial/BlockEnd.h"

#include <cstring>

namespace serial {

std::uint32_t BlockEnd(const char* text, std::uint32_t length, std::uint32_t at) {
    if (at == 0 || at >= length || text[at - 1] == '\n')
        return at;
    const void* lineEnd = std::memchr(text + at, '\n', length - at);
    return lineEnd ? static_cast<std::uint32_t>(static_cast<const char*>(lineEnd) - text) + 1
                   : length;
}

} // namespace serial
