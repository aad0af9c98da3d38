/*
 * Pins the plain wave step that the faster ones are measured against, from the arithmetic of one
 * cell up to long runs. A cell's next height is a sixth of the sum of its twelve neighbours in the
 * current field, less its own older height, damped and rounded. StepWaveReference writes that over
 * the older field and skips border and masked cells, and the caller then exchanges the two fields.
 * Tests that call it directly therefore find the result in old, while those going through
 * Fields::Step find it in cur.
 */
#include "sim/wave_step.h"

#include <gtest/gtest.h>

#include <memory>

#include "sim/drop.h"

namespace kt {
namespace {

struct Fields {
    std::unique_ptr<THeightField> cur = std::make_unique<THeightField>();
    std::unique_ptr<THeightField> old = std::make_unique<THeightField>();
    Fields() {
        cur->fill(0);
        old->fill(0);
    }
    // Exchanging the pointers moves no heights. Afterwards cur holds the new state and old the one
    // before it, ready for the next step.
    void Step(float damping, TObstacleMode mode) {
        StepWaveReference(*cur, *old, damping, mode);
        std::swap(cur, old);
    }
};

// NextHeight itself returns the full rounded value, and narrowing happens only when SetCell stores
// it: 780 / 6 = 130 is returned as 130 but read back as 130 - 256 = -126.
TEST(NextHeight, RoundsHalvesToEvenAndKeepsLowEightBits) {
    struct Case {
        int sum, old;
        float damping;
        int next;
        int stored;
    };
    const Case cases[] = {
        {3, 0, 0.0f, 0, 0},            // 0.5 goes to 0
        {9, 0, 0.0f, 2, 2},            // 1.5 goes to 2
        {-3, 0, 0.0f, 0, 0},           // -0.5 goes to 0
        {15, 0, 0.0f, 2, 2},           // 2.5 goes to 2
        {0, 16, 0.002f, -16, -16},     // -15.968
        {1524, -128, 0.0f, 382, 126},  // 254 + 128, stored as its low eight bits
        {-1536, 127, 0.0f, -383, -127},
        {780, 0, 0.0f, 130, -126},
        {-780, 0, 0.0f, -130, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << c.sum << " old " << c.old);
        EXPECT_EQ(NextHeight(c.sum, c.old, c.damping), c.next);
        THeightField field{};
        SetCell(field, 7, 9, NextHeight(c.sum, c.old, c.damping));
        EXPECT_EQ(GetCell(field, 7, 9), c.stored);
    }
}

// The damped value is b - b * damping rounded once from its exact value: on
// x86-64 that is what the 64-bit-mantissa long double gives as well. Checked
// for every reachable sum and old height and every damping the control offers.
TEST(NextHeight, MatchesExtendedPrecisionForEveryInput) {
    int mismatches = 0;
    for (int k = 0; k <= 100; ++k) {
        const float damping = static_cast<float>(k / 1000.0L);
        for (int old = -128; old <= 127; ++old) {
            for (int sum = -1536; sum <= 1524; ++sum) {
                const float b = static_cast<float>(sum) / 6.0f - static_cast<float>(old);
                const long double lb = b;
                // A product of two floats has at most 48 significant bits, so a 64-bit mantissa
                // holds it exactly.
                const float c = static_cast<float>(lb - lb * damping);
                // In the default rounding mode nearbyint sends halves to the even neighbour, the
                // same rule the table above checks.
                if (NextHeight(sum, old, damping) != static_cast<int>(std::nearbyint(c))) {
                    ++mismatches;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(StepWave, ZeroFieldsStayZero) {
    for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
        for (float damping : {0.0f, 0.002f, 0.1f}) {
            Fields f;
            for (int i = 0; i < 5; ++i) f.Step(damping, mode);
            EXPECT_EQ(*f.cur, THeightField{});
            EXPECT_EQ(*f.old, THeightField{});
        }
    }
}

// With a flat current field the sum is 0, so the cell becomes 0 - 16 = -16, damped to -15.968 and
// rounded back to -16. Damping this small does not change so low a height in one step.
TEST(StepWave, SingleOldCellDampsToMinusSixteen) {
    Fields f;
    SetCell(*f.old, 100, 50, 16);
    f.Step(0.002f, omNone);
    THeightField expected{};
    SetCell(expected, 100, 50, -16);
    EXPECT_EQ(*f.cur, expected);
    EXPECT_EQ(*f.old, THeightField{});
}

TEST(StepWave, ReadsTheTwelveNeighboursOnly) {
    // One raised cell of CurField feeds exactly its twelve neighbours.
    Fields f;
    // A height of 60 divides evenly by six, so each cell that counts it once gets exactly 10 and
    // rounding plays no part.
    SetCell(*f.cur, 60, 70, 60);
    StepWaveReference(*f.cur, *f.old, 0.0f, omNone);
    for (int y = 0; y < kFieldSize; ++y) {
        for (int x = 0; x < kFieldSize; ++x) {
            // The neighbours are the 4 cells at a distance of 1 and the 8 at a distance of 2,
            // counting steps along the axes. The raised cell is not its own neighbour, so it stays
            // 0.
            const int distance = std::abs(x - 60) + std::abs(y - 70);
            const int expected = (distance == 1 || distance == 2) ? 10 : 0;
            ASSERT_EQ(GetCell(*f.old, x, y), expected) << x << "," << y;
        }
    }
}

TEST(StepWave, BorderCellsAlternateBetweenTheFields) {
    Fields f;
    // The border is two cells wide, as neighbours reach two cells away: coordinates 0, 1, 254 and
    // 255 belong to it on either axis.
    const int band[][2] = {{0, 0}, {1, 40}, {254, 90}, {255, 255}, {30, 1}, {77, 254}};
    for (const auto& cell : band) {
        SetCell(*f.old, cell[0], cell[1], 9);
        SetCell(*f.cur, cell[0], cell[1], -4);
    }
    for (int step = 1; step <= 4; ++step) {
        f.Step(0.002f, omNone);
        for (const auto& cell : band) {
            // The step never writes these cells, so only the exchange moves their values: after an
            // odd number of steps cur shows the 9 that began in old.
            EXPECT_EQ(GetCell(*f.cur, cell[0], cell[1]), step % 2 ? 9 : -4);
            EXPECT_EQ(GetCell(*f.old, cell[0], cell[1]), step % 2 ? -4 : 9);
        }
    }
}

TEST(ObstacleMask, CoversExactlyTheStatedCells) {
    struct Case {
        TObstacleMode mode;
        int x, y;
        bool masked;
    };
    // Edges are checked from both sides: the square includes 156 but not 157, and in the slit's
    // column 118 row 118 is masked while row 119 is open. The last case shows that the slit's mask
    // reaches into the border.
    const Case cases[] = {
        {omNone, 128, 128, false},   {omSquare, 100, 100, true}, {omSquare, 156, 156, true},
        {omSquare, 157, 156, false}, {omSquare, 99, 128, false}, {omSlit, 118, 118, true},
        {omSlit, 138, 138, true},    {omSlit, 118, 119, false},  {omSlit, 138, 137, false},
        {omSlit, 117, 50, false},    {omSlit, 139, 0, false},    {omSlit, 128, 255, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsMasked(c.mode, c.x, c.y), c.masked) << c.mode << " " << c.x << "," << c.y;
    }
}

TEST(StepWave, LeavesMaskedCellsAndComputesTheRest) {
    // A raised CurField everywhere makes every computed cell change.
    for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
        Fields f;
        f.cur->fill(12);
        f.old->fill(-7);
        StepWaveReference(*f.cur, *f.old, 0.0f, mode);
        for (int y = 0; y < kFieldSize; ++y) {
            for (int x = 0; x < kFieldSize; ++x) {
                const bool untouched = IsBorder(x, y) || IsMasked(mode, x, y);
                // Computed cells get 12 * 12 / 6 + 7 = 31. That holds beside the obstacle too, so
                // masked cells still count as neighbours with their current height; they are only
                // never written.
                ASSERT_EQ(GetCell(*f.old, x, y), untouched ? -7 : 31)
                    << "mode " << mode << " at " << x << "," << y;
            }
        }
    }
}

// The step treats every direction alike, so a ring from the centre must stay
// symmetric under exchanging x and y, over many steps, around the square too.
TEST(StepWave, ChainedStepsKeepARingSymmetric) {
    // The slit is left out because its mask is not the same with x and y exchanged. The square is,
    // and both drops are centred on the diagonal, so nothing in the starting state breaks the
    // symmetry.
    for (TObstacleMode mode : {omNone, omSquare}) {
        Fields f;
        StampDrop(*f.old, 128, 128, 20, 16);
        StampDrop(*f.old, 60, 60, 7, -40);
        for (int i = 0; i < 1500; ++i) f.Step(0.002f, mode);
        bool moving = false;
        for (int y = 0; y < kFieldSize; ++y) {
            for (int x = 0; x < kFieldSize; ++x) {
                ASSERT_EQ(GetCell(*f.cur, x, y), GetCell(*f.cur, y, x)) << x << "," << y;
                // A field that had gone flat would also be symmetric, so the test insists that
                // some cell is still not 0 after 1500 steps.
                moving = moving || GetCell(*f.cur, x, y) != 0;
            }
        }
        EXPECT_TRUE(moving);
    }
}

}  // namespace
}  // namespace kt
