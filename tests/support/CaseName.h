#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each case of a parameterised test after its Name field, so that the
// test list and a failure say which case it was:
//     INSTANTIATE_TEST_SUITE_P(Files, ReadTest, testing::ValuesIn(kFiles), CaseName());
// A case struct also gets a PrintTo that prints its Name, for the value that
// GoogleTest (and ctest's test names) show.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.Name);
    }
};
