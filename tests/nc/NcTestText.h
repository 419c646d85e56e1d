#pragma once

#include "nc/NcAnalyzer.h"
#include "nc/NcModalState.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace nc_test {

// Every test starts from the modal state that the program starts with.
class FreshModalState : public ::testing::Test {
protected:
    void SetUp() override { nc::NcModalState() = nc::NcModal{}; }
};

// The extents of a path of fewer than two points.
inline constexpr std::int32_t kHi = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t kLo = std::numeric_limits<std::int32_t>::min();

// Expects the analyzer's extents to be expected, field by field.
inline void ExpectExtents(const nc::NcAnalyzer& analyzer, const nc::NcExtents& expected) {
    const nc::NcExtents e = analyzer.GetExtents();
    EXPECT_EQ(e.MinX, expected.MinX);
    EXPECT_EQ(e.MinY, expected.MinY);
    EXPECT_EQ(e.MaxX, expected.MaxX);
    EXPECT_EQ(e.MaxY, expected.MaxY);
}

// An analyzer loaded with text (which interprets it once).
inline std::unique_ptr<nc::NcAnalyzer> Loaded(const std::string& text) {
    auto analyzer = std::make_unique<nc::NcAnalyzer>();
    analyzer->LoadText(text.data(), text.size());
    return analyzer;
}

// The analyzer's text as a string.
inline std::string TextOf(const nc::NcAnalyzer& analyzer) {
    return std::string(analyzer.Text(), static_cast<std::size_t>(analyzer.TextLength()));
}

// The words of a block as "letters/value".
inline std::vector<std::string> WordsOf(const nc::NcBlock& block) {
    std::vector<std::string> words;
    for (int i = 0; i < block.WordCount; ++i)
        words.push_back(std::string(block.Words[i].Letters) + "/" + block.Words[i].Value);
    return words;
}

} // namespace nc_test
