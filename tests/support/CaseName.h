#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Names each case of a parameterised test after its Name (or name) field, so
// that the test list and a failure say which case it was:
//     INSTANTIATE_TEST_SUITE_P(Files, ReadTest, testing::ValuesIn(kFiles), CaseName());
// A character a test name cannot hold is left out and the letter after it
// made upper case ("ring-bl40" is "ringBl40"). A case struct also gets a
// PrintTo that prints its Name, for the value that GoogleTest (and ctest's
// test names) show.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        if constexpr (requires { info.param.Name; })
            return Clean(info.param.Name);
        else
            return Clean(info.param.name);
    }

    static std::string Clean(const std::string& text) {
        std::string name;
        bool upper = false;
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (!std::isalnum(byte) && c != '_') {
                upper = true;
                continue;
            }
            name += upper ? static_cast<char>(std::toupper(byte)) : c;
            upper = false;
        }
        return name;
    }
};
