#pragma once

#include <cstdint>

namespace serial {

// Where the block of a job's text that holds the byte at ends: just after
// the LF that ends its line (a CR LF block's LF; a "!...;" command ends with
// the line end after its ";"), or at length when no line end follows. at
// itself when it begins a block (at 0, or just after a LF). A cancelled job
// stops there, so the machine never keeps half a line that the next job
// would be glued onto.
std::uint32_t BlockEnd(const char* text, std::uint32_t length, std::uint32_t at);

} // namespace serial
