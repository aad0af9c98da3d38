/*
 * Checks StampDrop, and the DistSqr it is measured against, by stamping drops into a prefilled
 * field and reading cells back. Stamped supplies that field, so a cell still holding kUntouched
 * was not written, which is different from a cell written as zero. The tests cover the cone's
 * heights and rounding, replacement of old heights, clipping, clamping, and centres too far away
 * to reach the field.
 */
#include "sim/drop.h"

#include <gtest/gtest.h>

#include <climits>

namespace kt {
namespace {

// Amplitude 16 gives heights of at most 16, so 99 cannot be mistaken for a written cell.
constexpr int kUntouched = 99;

THeightField Stamped(int x, int y, int radius, int amplitude) {
    THeightField field;
    field.fill(kUntouched);
    StampDrop(field, x, y, radius, amplitude);
    return field;
}

TEST(DistSqr, IsTheSquaredEuclideanDistance) {
    EXPECT_EQ(DistSqr(0, 0, 3, 4), 25);
    EXPECT_EQ(DistSqr(-1, 100, 3, 97), 25);
}

// At distance 10 of radius 20 the height is (20 - 10) * 16 / 20 = 8. The two radius 32 rows pin
// ties to the even neighbour: 15.5 rises, 14.5 falls.
TEST(StampDrop, WritesTheConeHeights) {
    struct Case {
        int radius, x, y, expected;
    };
    const Case cases[] = {
        {1, 50, 50, 16},
        {1, 51, 50, kUntouched},
        {1, 50, 49, kUntouched},
        {20, 128, 128, 16},
        {20, 138, 128, 8},
        {20, 147, 128, 1},  // 0.8 rounds to 1
        {20, 148, 128, kUntouched},
        {20, 128, 148, kUntouched},
        {20, 139, 112, 0},   // near the rim 0.47 is flattened to zero
        {32, 129, 128, 16},  // 15.5 goes to 16
        {32, 131, 128, 14},  // 14.5 goes to 14
    };
    for (const Case& c : cases) {
        const int centre = c.radius == 1 ? 50 : 128;
        const THeightField field = Stamped(centre, centre, c.radius, 16);
        EXPECT_EQ(GetCell(field, c.x, c.y), c.expected)
            << "radius " << c.radius << " at " << c.x << "," << c.y;
    }
}

TEST(StampDrop, RadiusOneWritesOnlyTheCentre) {
    const THeightField field = Stamped(50, 50, 1, 16);
    for (int i = 0; i < kFieldCells; ++i) {
        ASSERT_EQ(field[i], i == 50 + 256 * 50 ? 16 : kUntouched) << i;
    }
}

TEST(StampDrop, ReplacesInsteadOfAdding) {
    THeightField field = Stamped(80, 80, 5, 16);
    // Adding would leave 32 at the centre.
    StampDrop(field, 80, 80, 5, 16);
    EXPECT_EQ(GetCell(field, 80, 80), 16);
}

TEST(StampDrop, ClipsToColumnsAndRowsZeroTo254) {
    struct Case {
        int x, y, radius;
    };
    // The disc at 300 reaches in to column 251, the one at row -45 down to row 4; radius 1 at
    // 255,255 covers only an excluded cell.
    const Case cases[] = {{-1, 100, 5}, {254, 254, 20}, {255, 255, 1},
                          {0, 0, 50},   {300, 10, 50},  {10, -45, 50}};
    for (const Case& c : cases) {
        const THeightField field = Stamped(c.x, c.y, c.radius, 16);
        for (int v = 0; v < kFieldSize; ++v) {
            for (int u = 0; u < kFieldSize; ++u) {
                const bool inDisc = DistSqr(c.x, c.y, u, v) < c.radius * c.radius;
                // Column and row 255 belong to the field but stay unwritten even inside the disc.
                const bool written = inDisc && u <= 254 && v <= 254;
                ASSERT_EQ(GetCell(field, u, v) != kUntouched, written)
                    << "centre " << c.x << "," << c.y << " cell " << u << "," << v;
            }
        }
    }
    // A centre just left of the field reaches columns 0 to 3 only.
    const THeightField left = Stamped(-1, 100, 5, 16);
    EXPECT_NE(GetCell(left, 3, 100), kUntouched);
    EXPECT_EQ(GetCell(left, 4, 100), kUntouched);
}

TEST(StampDrop, ClampsHeightsBeyond127) {
    const THeightField high = Stamped(128, 128, 10, 1000);
    EXPECT_EQ(GetCell(high, 128, 128), 127);
    EXPECT_EQ(GetCell(high, 137, 128), 100);  // (10 - 9) * 1000 / 10
    // The lower limit is -127, not -128, so the range is symmetric.
    const THeightField low = Stamped(128, 128, 10, INT_MIN);
    EXPECT_EQ(GetCell(low, 128, 128), -127);
    EXPECT_EQ(GetCell(low, 128, 137), -127);
}

TEST(StampDrop, FarCentresWriteNothing) {
    THeightField untouched;
    untouched.fill(kUntouched);
    // With radius 50, -51 and 305 lie just out of reach; the extremes would overflow int in naive
    // sums or squares.
    const int far[] = {INT_MIN, INT_MIN + 1, -51, 305, INT_MAX - 1, INT_MAX};
    for (int x : far) {
        for (int y : {INT_MIN, 128, INT_MAX}) {
            EXPECT_EQ(Stamped(x, y, 50, INT_MAX), untouched) << x << "," << y;
            EXPECT_EQ(Stamped(y, x, 50, INT_MIN), untouched) << y << "," << x;
            for (int radius : {0, 1}) {
                EXPECT_EQ(Stamped(x, y, radius, 16), untouched) << x << "," << y << " " << radius;
            }
        }
    }
}

}  // namespace
}  // namespace kt
