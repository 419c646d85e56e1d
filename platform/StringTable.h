#pragma once

#include <string>

namespace platform {

// The application's string table, by resource number. Texts are the
// machine-facing and operator-facing wording of Velmora and are kept exactly
// as they are (including their line breaks). An unknown id gives "".
std::string LoadString(unsigned id);

// The pattern with its first "%s" replaced by argument, as the table's texts
// with one "%s" are shown; a pattern without "%s" is returned unchanged.
std::string FormatString(const std::string& pattern, const std::string& argument);

} // namespace platform
