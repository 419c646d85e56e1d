#pragma once

#include <optional>
#include <string>

// One environment variable for the life of the object: set to a value, or
// removed (std::nullopt), or left as it is to be changed freely by the test.
// At the end the variable is as it was before, set or absent.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    explicit ScopedEnv(std::string name);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};
