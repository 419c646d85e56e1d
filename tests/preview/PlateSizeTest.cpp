/*
 * Runs the plate size parser over a table of field texts: a width and a height above zero with an
 * x or X between them give a plate, and the other texts must give none at all rather than a
 * half-read one.
 */
#include "preview/PlateSize.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Width and Height are compared only when Plate is true. The zeros in the refused cases are
// fillers.
struct PlateCase {
    const char* Name;
    const char* Field;
    bool Plate;
    double Width, Height;
};

// The quotes keep an empty field visible in the output.
void PrintTo(const PlateCase& c, std::ostream* os) { *os << c.Name << " \"" << c.Field << "\""; }

class PlateSizeTest : public ::testing::TestWithParam<PlateCase> {};

TEST_P(PlateSizeTest, ReadsWidthByHeightOnly) {
    const PlateCase& c = GetParam();
    auto plate = preview::ParsePlateSize(c.Field);
    ASSERT_EQ(plate.has_value(), c.Plate);
    if (plate) {
        // Exact comparison works here because 25.5 and 12.25 have exact binary values.
        EXPECT_EQ(plate->Width, c.Width);
        EXPECT_EQ(plate->Height, c.Height);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fields, PlateSizeTest,
                         ::testing::Values(PlateCase{"Whole", "60x20", true, 60, 20},
                                           PlateCase{"Decimal", "25.5X12.25", true, 25.5, 12.25},
                                           PlateCase{"Ring", "ring", false, 0, 0},
                                           PlateCase{"Empty", "", false, 0, 0},
                                           PlateCase{"NoHeight", "60x", false, 0, 0},
                                           PlateCase{"ZeroWidth", "0x20", false, 0, 0},
                                           PlateCase{"Negative", "-5x20", false, 0, 0},
                                           PlateCase{"Unit", "60x20mm", false, 0, 0},
                                           PlateCase{"TwoTimes", "6x2x1", false, 0, 0}),
                         CaseName());
// clang-format on

} // namespace
