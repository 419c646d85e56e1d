#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace platform {

// Reads what is left of an open stream into bytes (replacing them). Returns
// false on a read error, with errno as the read left it.
bool ReadStreamBytes(std::FILE* in, std::string& bytes);

// Reads the whole file into bytes. Returns false when it cannot be opened or
// read, with errno telling why.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// How ReadRegularFile went.
enum class RegularFileRead {
    Read,       // bytes hold the whole file
    Failed,     // missing, not a regular file, or unreadable (errno says why)
    TooLarge,   // larger than the limit: nothing was read
    NotTrusted, // owned by another user than us or root: nothing was read
};

// Reads a regular file whole, after checking on the opened file (so a file
// swapped in between cannot slip through) that it holds at most maxBytes
// and, when trustedOwnerOnly, that we or root own it. info receives the
// opened file's status.
RegularFileRead ReadRegularFile(const std::string& path, std::string& bytes, std::uint64_t maxBytes,
                                bool trustedOwnerOnly, struct stat& info);

} // namespace platform
