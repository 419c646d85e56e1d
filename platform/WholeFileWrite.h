#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes bytes as the whole content of path, choosing by what path is now:
//
// - missing, or a regular file: the bytes go to a new file beside it
//   (mode and, for root, owner of the earlier file; a new file gets
//   0666 less the umask), which is then renamed over path. A failure (full
//   disk, no rights) leaves the earlier file as it was and no temporary.
// - a character device (/dev/null, a terminal, a serial port) or a FIFO:
//   written in place; a FIFO waits for its reader. The node stays.
// - "-" or /dev/stdout (/dev/fd/1, /proc/self/fd/1): standard output, in
//   place, wherever it leads.
// - a link that this user or root made (/dev/stdout): its target, by the
//   same rules, so the link stays and points where it did. A link that
//   another user made, or one whose target is missing, is refused: it
//   could send the bytes into a file of their choosing.
// - a folder, socket or block device: refused.
//
// Returns "" on success, else why, in words starting with the path.
std::string WriteWholeFile(const std::string& path, std::string_view bytes);

} // namespace platform
