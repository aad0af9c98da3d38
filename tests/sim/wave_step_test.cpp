#include "sim/wave_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sim/drop.h"
#include "tests/support/fields.h"
#include "tests/support/levels.h"

namespace kt {
namespace {

using test::TFieldPair;

// Sums and old heights whose results show the rounding and the cut to eight
// bits: the result before the cut, and the byte stored.
struct TCellCase {
    int sum, old;
    float damping;
    int next;
    int stored;
};

constexpr TCellCase kCellCases[] = {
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

TEST(NextHeight, RoundsHalvesToEvenAndKeepsLowEightBits) {
    for (const TCellCase& c : kCellCases) {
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
        const float damping = DampingOfControl(k);
        for (int old = -128; old <= 127; ++old) {
            for (int sum = -1536; sum <= 1524; ++sum) {
                const float b = static_cast<float>(sum) / 6.0f - static_cast<float>(old);
                const long double lb = b;
                const float c = static_cast<float>(lb - lb * damping);
                if (NextHeight(sum, old, damping) != static_cast<int>(std::nearbyint(c))) {
                    ++mismatches;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The control's dampings are k / 1000 rounded once to single, as an
// extended-precision quotient stored in single gives them; the check for
// them takes exactly these 101 values.
TEST(DampingOfControl, IsTheExtendedQuotientInSingle) {
    for (int k = 0; k <= 100; ++k) {
        const float extended = static_cast<float>(static_cast<long double>(k) / 1000.0L);
        EXPECT_EQ(DampingOfControl(k), extended) << k;
        EXPECT_TRUE(IsControlDamping(extended)) << k;
        EXPECT_FALSE(IsControlDamping(std::nextafter(extended, 1.0f))) << k;
    }
    EXPECT_FALSE(IsControlDamping(-0.001f));
    EXPECT_FALSE(IsControlDamping(0.101f));
}

TEST(ObstacleMask, CoversExactlyTheStatedCells) {
    struct Case {
        int x, y;
        TObstacleMode mode;
        bool masked;
    };
    const Case cases[] = {
        {128, 128, omNone, false},   {100, 100, omSquare, true}, {156, 156, omSquare, true},
        {157, 156, omSquare, false}, {99, 128, omSquare, false}, {118, 118, omSlit, true},
        {138, 138, omSlit, true},    {118, 119, omSlit, false},  {138, 137, omSlit, false},
        {117, 50, omSlit, false},    {139, 0, omSlit, false},    {128, 255, omSlit, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsMasked(c.mode, c.x, c.y), c.masked) << c.mode << " " << c.x << "," << c.y;
    }
}

// --- At every level -----------------------------------------------------------

using StepWave = test::TLevelTest;

INSTANTIATE_TEST_SUITE_P(Every, StepWave, testing::ValuesIn(test::EveryLevel()), test::LevelName);

TEST_P(StepWave, CellArithmeticRoundsHalvesToEvenAndKeepsLowEightBits) {
    for (const TCellCase& c : kCellCases) {
        // Each case fills a whole chunk of 32 cells, the least a level takes.
        std::vector<std::int16_t> sums(32, static_cast<std::int16_t>(c.sum));
        std::vector<std::int8_t> old(32, static_cast<std::int8_t>(c.old)), next(32);
        GetParam().nextHeights(sums.data(), old.data(), next.data(), 32, c.damping);
        EXPECT_EQ(next, std::vector<std::int8_t>(32, static_cast<std::int8_t>(c.stored)))
            << "sum " << c.sum << " old " << c.old;
    }
}

TEST_P(StepWave, ZeroFieldsStayZero) {
    for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
        for (float damping : {0.0f, 0.002f, 0.1f}) {
            TFieldPair f;
            for (int i = 0; i < 5; ++i) f.Step(GetParam().step, damping, MaskOf(mode));
            EXPECT_EQ(*f.cur, THeightField{});
            EXPECT_EQ(*f.old, THeightField{});
        }
    }
}

TEST_P(StepWave, SingleOldCellDampsToMinusSixteen) {
    TFieldPair f;
    SetCell(*f.old, 100, 50, 16);
    f.Step(GetParam().step, 0.002f, MaskOf(omNone));
    THeightField expected{};
    SetCell(expected, 100, 50, -16);
    EXPECT_EQ(*f.cur, expected);
    EXPECT_EQ(*f.old, THeightField{});
}

TEST_P(StepWave, ReadsTheTwelveNeighboursOnly) {
    // One raised cell of CurField feeds exactly its twelve neighbours.
    TFieldPair f;
    SetCell(*f.cur, 60, 70, 60);
    GetParam().step(*f.cur, *f.old, 0.0f, MaskOf(omNone));
    for (int y = 0; y < kFieldSize; ++y) {
        for (int x = 0; x < kFieldSize; ++x) {
            const int distance = std::abs(x - 60) + std::abs(y - 70);
            const int expected = (distance == 1 || distance == 2) ? 10 : 0;
            ASSERT_EQ(GetCell(*f.old, x, y), expected) << x << "," << y;
        }
    }
}

TEST_P(StepWave, BorderCellsAlternateBetweenTheFields) {
    TFieldPair f;
    const int band[][2] = {{0, 0}, {1, 40}, {254, 90}, {255, 255}, {30, 1}, {77, 254}};
    for (const auto& cell : band) {
        SetCell(*f.old, cell[0], cell[1], 9);
        SetCell(*f.cur, cell[0], cell[1], -4);
    }
    for (int step = 1; step <= 4; ++step) {
        f.Step(GetParam().step, 0.002f, MaskOf(omNone));
        for (const auto& cell : band) {
            EXPECT_EQ(GetCell(*f.cur, cell[0], cell[1]), step % 2 ? 9 : -4);
            EXPECT_EQ(GetCell(*f.old, cell[0], cell[1]), step % 2 ? -4 : 9);
        }
    }
}

TEST_P(StepWave, LeavesTheBandAndTheObstacleAndComputesTheRest) {
    // The cells the step must leave alone: the band two cells wide along the
    // edges, the square's columns and rows 100 to 156, and the slit's wall,
    // columns 118 to 138 down to row 118 and from row 138 on.
    struct TBlock {
        int left, top, right, bottom;  // inclusive
    };
    const std::vector<TBlock> band = {
        {0, 0, 255, 1}, {0, 254, 255, 255}, {0, 0, 1, 255}, {254, 0, 255, 255}};
    std::vector<TBlock> untouched[kObstacleModes] = {band, band, band};
    untouched[omSquare].push_back({100, 100, 156, 156});
    untouched[omSlit].push_back({118, 0, 138, 118});
    untouched[omSlit].push_back({118, 138, 138, 255});
    // A raised CurField everywhere makes every computed cell change.
    for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
        TFieldPair f;
        f.cur->fill(12);
        f.old->fill(-7);
        GetParam().step(*f.cur, *f.old, 0.0f, MaskOf(mode));
        for (int y = 0; y < kFieldSize; ++y) {
            for (int x = 0; x < kFieldSize; ++x) {
                const bool left = std::any_of(untouched[mode].begin(), untouched[mode].end(),
                                              [&](const TBlock& block) {
                                                  return x >= block.left && x <= block.right &&
                                                         y >= block.top && y <= block.bottom;
                                              });
                ASSERT_EQ(GetCell(*f.old, x, y), left ? -7 : 31)
                    << "mode " << mode << " at " << x << "," << y;
            }
        }
    }
}

// The step treats every direction alike, so a ring from the centre must stay
// symmetric under exchanging x and y, over many steps, around the square too.
TEST_P(StepWave, ChainedStepsKeepARingSymmetric) {
    for (TObstacleMode mode : {omNone, omSquare}) {
        TFieldPair f;
        StampDrop(*f.old, 128, 128, 20, 16);
        StampDrop(*f.old, 60, 60, 7, -40);
        for (int i = 0; i < 1500; ++i) f.Step(GetParam().step, 0.002f, MaskOf(mode));
        bool moving = false;
        for (int y = 0; y < kFieldSize; ++y) {
            for (int x = 0; x < kFieldSize; ++x) {
                ASSERT_EQ(GetCell(*f.cur, x, y), GetCell(*f.cur, y, x)) << x << "," << y;
                moving = moving || GetCell(*f.cur, x, y) != 0;
            }
        }
        EXPECT_TRUE(moving);
    }
}

}  // namespace
}  // namespace kt
