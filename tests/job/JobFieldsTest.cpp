/*
 * Checks how a job line is cut into five fields, both by the function that returns them and by the
 * parser that stores them for job::JobFields() to read. The stored fields outlast a call, so each
 * test that reads them parses its own text first.
 */
#include "job/JobFields.h"

#include <gtest/gtest.h>

namespace {

using job::JobFieldArray;

TEST(JobFields, SplitAtSingleSpaces) {
    struct Row {
        const char* Text;
        JobFieldArray Fields;
    };
    const Row rows[] = {
        {"20x10 FT1 50 0 0", {"20x10", "FT1", "50", "0", "0"}},
        {"20x10", {"20x10", "", "", "", ""}},
        {"20x10  FT1", {"20x10", "", "FT1", "", ""}},
        {"20x10 FT1 ", {"20x10", "FT1", "", "", ""}},
        {"a b c d e f g", {"a", "b", "c", "d", "e"}},
        {"a\tb c", {"a\tb", "c", "", "", ""}},
        {" lead", {"", "lead", "", "", ""}},
        {"", {"", "", "", "", ""}},
        {"a b c d e ", {"a", "b", "c", "d", "e"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(job::SplitJobFields(row.Text), row.Fields) << '"' << row.Text << '"';
}

TEST(JobFields, ParseReplacesAllFiveAtOnce) {
    // The second text holds one field, so a value left from the first, such as the "0" in field 4,
    // would show in the comparison.
    job::ParseJobFields("20x10 FT1 50 0 0");
    EXPECT_EQ(job::JobFields()[4], "0");
    job::ParseJobFields("9x9");
    EXPECT_EQ(job::JobFields(), (JobFieldArray{"9x9", "", "", "", ""}));
}

TEST(JobFields, OverlongFieldKeepsItsFirst259CharactersOnly) {
    std::string size(300, 's');
    job::ParseJobFields(size + " FT1 50");
    EXPECT_EQ(job::JobFields()[0], std::string(259, 's'));
    EXPECT_EQ(job::JobFields()[1], "FT1"); // the rest never spills into the next field
    EXPECT_EQ(job::JobFields()[2], "50");
}

} // namespace
