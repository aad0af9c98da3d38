#include "sim/obstacle.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace kt {
namespace {

// The tables a kernel stores by say, for every row it steps, exactly which
// columns it writes: neither the border band nor a masked cell.
void ExpectTablesMatchCells(const TObstacleMask& mask) {
    for (int y = 2; y < kFieldSize - 2; ++y) {
        const std::uint8_t* bytes = mask.WrittenBytes(y);
        const std::uint32_t* bits = mask.WrittenBits(y);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 64, 0u);
        for (int x = 0; x < kFieldSize; ++x) {
            const bool written = !IsBorder(x, y) && !mask.Masked(x, y);
            ASSERT_EQ(bytes[x], written ? 0xFF : 0) << x << "," << y;
            ASSERT_EQ((bits[x / 32] >> (x % 32)) & 1, written ? 1u : 0u) << x << "," << y;
        }
    }
}

// The obstacles' masks are their rectangles' cells, and rows masked alike
// share one table: they cost no more tables than their kinds of row
// (border, open, and one through the obstacle).
TEST(ObstacleMask, BuiltInMasksAreTheirRectanglesAndShareTheirRowTables) {
    const int distinct[kObstacleModes] = {2, 3, 3, 2, 2};
    for (int mode = 0; mode < kObstacleModes; ++mode) {
        const TObstacleMask& mask = MaskOf(static_cast<TObstacleMode>(mode));
        for (int y = 0; y < kFieldSize; ++y) {
            for (int x = 0; x < kFieldSize; ++x) {
                ASSERT_EQ(mask.Masked(x, y), IsMasked(static_cast<TObstacleMode>(mode), x, y));
            }
        }
        ExpectTablesMatchCells(mask);
        EXPECT_EQ(mask.DistinctRows(), distinct[mode]) << mode;
    }
}

TEST(ObstacleMask, AnySetOfCellsMasksExactlyThoseCells) {
    std::mt19937 random(15);
    auto flags = std::make_unique<std::array<bool, kFieldCells>>();
    for (double density : {0.0, 0.02, 0.5, 1.0}) {
        std::bernoulli_distribution masked(density);
        for (bool& flag : *flags) flag = masked(random);
        const TObstacleMask mask(*flags);
        for (int i = 0; i < kFieldCells; ++i) {
            ASSERT_EQ(mask.Masked(i % kFieldSize, i / kFieldSize), (*flags)[i]) << i;
        }
        ExpectTablesMatchCells(mask);
    }
}

}  // namespace
}  // namespace kt
