#pragma once

#include <string>

namespace platform {

// The application's string table, by resource number. Texts are the
// machine-facing and operator-facing wording of Velmora and are kept exactly
// as they are (including their line breaks). An unknown id gives "".
std::string LoadString(unsigned id);

} // namespace platform
