#pragma once

#include <filesystem>
#include <string>

// The bytes of a file as they are, or "" when it cannot be read (a test
// compares them with what it expects, so a missing file shows as a
// difference).
std::string ReadFile(const std::filesystem::path& path);

// A file of tests/data, by its path below that folder ("nc/ring-bl40.nc").
std::string ReadTestData(const std::string& relative);
