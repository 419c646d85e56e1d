#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The infix of the temporary files that Velmora writes beside a file before
// renaming them over it: "<base>.velmora-XXXXXX".
inline constexpr std::string_view kTemporaryInfix = ".velmora-";

// True for the names our temporary files beside a file named base get:
// "<base>.velmora-XXXXXX", and "<base>.XXXXXX" of earlier versions (mkstemp's
// six letters and digits). Of the latter, six lower-case letters or six
// digits are left alone: "material.ini.backup" is the operator's.
bool IsTemporaryName(std::string_view name, std::string_view base);

// Removes from folder the temporary files of ours (regular files this user
// owns) that a crash between writing and renaming left behind, for every
// base that isBase accepts. Only files older than a minute: a younger one
// may belong to a write that runs right now.
void RemoveStaleTemporaries(const std::string& folder,
                            const std::function<bool(std::string_view base)>& isBase);

} // namespace platform
