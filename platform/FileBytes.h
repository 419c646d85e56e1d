#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace platform {

// Opens path (open(2) flags) as a file of this user or root: never through a
// link that another user made (a link of ours or root's is followed, and
// must still be that link once the file is open), and the file opened must
// belong to us or root, as its fstat says. Returns the descriptor, or -1:
// foreign true when it was refused for its owner or its link's, else errno
// says why.
int OpenTrustedFile(const std::string& path, int flags, bool& foreign, int mode = 0600);

// How ReadRegularFile went.
enum class RegularFileRead {
    Read,       // bytes hold the whole file
    Failed,     // missing, not a regular file, or unreadable (errno says why)
    TooLarge,   // larger than the limit: nothing was read
    NotTrusted, // owned by another user than us or root: nothing was read
};

// Reads a regular file whole, after checking on the opened file (so a file
// swapped in between cannot slip through) that it holds at most maxBytes
// and, when trustedOwnerOnly, that we or root own it and that it was not
// reached through another user's link (opened as OpenTrustedFile does).
// info receives the opened file's status.
RegularFileRead ReadRegularFile(const std::string& path, std::string& bytes, std::uint64_t maxBytes,
                                bool trustedOwnerOnly, struct stat& info);

} // namespace platform
