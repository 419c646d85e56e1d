#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Reads what is left of an open stream into bytes (replacing them). Returns
// false on a read error, with errno as the read left it.
bool ReadStreamBytes(std::FILE* in, std::string& bytes);

// Reads the whole file into bytes. Returns false when it cannot be opened or
// read, with errno telling why.
bool ReadFileBytes(const std::string& path, std::string& bytes);

} // namespace platform
