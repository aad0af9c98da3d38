#include "sim/source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "sim/obstacle.h"

namespace kt {
namespace {

// The table is the sine rounded to its unit: built without the library's
// sine, it must agree with it wherever the product is not within a hair of
// a half.
TEST(SineTable, IsTheSineRoundedToItsUnit) {
    const auto& table = SineTable();
    for (int i = 0; i < kSineSteps; ++i) {
        const double exact = kSineOne * std::sin(2 * std::numbers::pi * i / kSineSteps);
        EXPECT_LE(std::fabs(table[i] - exact), 0.5 + 1e-9) << i;
        EXPECT_EQ(table[i], -table[(kSineSteps - i) % kSineSteps]) << i;
    }
    EXPECT_EQ(table[kSineSteps / 4], kSineOne);
    EXPECT_EQ(table[kSineSteps / 8], 11585);  // 16384 / sqrt(2) = 11585.24
}

// A source's height follows its period, amplitude and phase, from the
// table alone, the same at every tick of a period.
TEST(Oscillation, FollowsItsPeriodAmplitudeAndPhase) {
    const struct {
        TOscillation oscillation;
        std::uint64_t tick;
        int height;
    } cases[] = {
        {{20, 30, 0}, 0, 0},   {{20, 30, 0}, 5, 30},    {{20, 30, 0}, 15, -30},
        {{20, 30, 90}, 0, 30}, {{20, 30, 180}, 5, -30}, {{20, 30, 0}, 2'000'000'005, 30},
        {{4, 60, 0}, 1, 60},   {{1000, 1, 0}, 250, 1},  {{12, 17, 0}, 3, 17},
        {{12, 17, 0}, 1, 8},  // the step below 30 degrees: 17 sin(29.9) = 8.48
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OscillationHeight(c.oscillation, c.tick), c.height)
            << c.oscillation.period << " " << c.oscillation.amplitude << " " << c.oscillation.phase
            << " at " << c.tick;
    }
    // Against the library's sine at the table's step, within the rounding.
    for (const int period : {4, 7, 20, 333, 1000}) {
        for (std::uint64_t tick = 0; tick < 2000; tick += 7) {
            const TOscillation oscillation{period, 60, 45};
            const double turns = static_cast<double>(tick % period) / period + 45.0 / 360;
            const double exact = 60 * std::sin(2 * std::numbers::pi * turns);
            EXPECT_LE(std::fabs(OscillationHeight(oscillation, tick) - exact),
                      0.5 + 60 * 2 * std::numbers::pi / kSineSteps)
                << period << " at " << tick;
        }
    }
}

// Sources set their disc of cells, a plane wave its edge's first written
// line; masked cells, the border band and cells outside stay as they were.
TEST(DriveSources, SetsTheDrivenCellsAndNoOthers) {
    auto field = std::make_unique<THeightField>();
    field->fill(3);
    const TRectangle wall[] = {{100, 0, 110, 255}};
    const TObstacleMask mask(wall);
    TSources sources;
    for (const TPointSource& source :
         {TPointSource{50, 60, {20, 30, 90}}, TPointSource{0, 0, {20, 30, 90}},
          TPointSource{105, 40, {20, 30, 90}}}) {
        ASSERT_TRUE(sources.Place(source));
    }
    const TPlaneWave wave{sideLeft, {20, 10, 0}};
    DriveSources(*field, sources, wave, mask, 5);  // the wave at 10, the sources at 0
    for (int y = 0; y < kFieldSize; ++y) {
        for (int x = 0; x < kFieldSize; ++x) {
            const bool disc = (x - 50) * (x - 50) + (y - 60) * (y - 60) <= 1;
            const bool corner = x == 2 && y == 2;  // the plane wave's, then no source's
            int expected = 3;
            if (x == 2 && !IsBorder(x, y)) expected = 10;
            if (disc) expected = 0;
            if (corner) expected = 10;
            EXPECT_EQ(GetCell(*field, x, y), expected) << x << ", " << y;
        }
    }
}

// A plane wave drives the first line the step writes along its edge, or
// with open edges the first inside their layer, from row or column 2 to
// 253, masked cells left as they were.
TEST(DriveSources, APlaneWaveDrivesItsEdgesFirstWrittenLine) {
    const struct {
        TSide side;
        bool open;
        int left, top, right, bottom;  // the line's cells
    } cases[] = {
        {sideLeft, false, 2, 2, 2, 253},  {sideRight, false, 253, 2, 253, 253},
        {sideTop, false, 2, 2, 253, 2},   {sideBottom, false, 2, 253, 253, 253},
        {sideLeft, true, 50, 2, 50, 253}, {sideRight, true, 205, 2, 205, 253},
        {sideTop, true, 2, 50, 253, 50},  {sideBottom, true, 2, 205, 253, 205},
        {sideNone, false, 0, 0, -1, -1},
    };
    // Walls across every line the wave could drive.
    const TRectangle walls[] = {{0, 120, 255, 124}, {120, 0, 124, 255}};
    for (const auto& c : cases) {
        const TObstacleMask mask =
            c.open ? TObstacleMask(walls).WithOpenEdges() : TObstacleMask(walls);
        auto field = std::make_unique<THeightField>();
        field->fill(3);
        DriveSources(*field, TSources{}, {c.side, {20, 10, 0}}, mask, 5);  // the wave at 10
        for (int y = 0; y < kFieldSize; ++y) {
            for (int x = 0; x < kFieldSize; ++x) {
                const bool line = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                const int expected = line && !mask.Masked(x, y) ? 10 : 3;
                ASSERT_EQ(GetCell(*field, x, y), expected)
                    << kSideWords[c.side] << (c.open ? " open" : "") << " at " << x << ", " << y;
            }
        }
    }
}

// Sources stay one a cell in the order of their cells, a new one at a cell
// in the old one's place, and no more than kMostSources.
TEST(Sources, KeepOneACellInTheirCellsOrder) {
    TSources sources;
    EXPECT_TRUE(sources.Place({30, 20, {10, 5, 0}}));
    EXPECT_TRUE(sources.Place({10, 20, {10, 5, 0}}));
    EXPECT_TRUE(sources.Place({90, 10, {10, 5, 0}}));
    EXPECT_TRUE(sources.Place({30, 20, {12, 7, 90}}));
    std::vector<std::array<int, 3>> cells;
    for (const TPointSource& s : sources) cells.push_back({s.x, s.y, s.oscillation.period});
    EXPECT_EQ(cells, (std::vector<std::array<int, 3>>{{90, 10, 10}, {10, 20, 10}, {30, 20, 12}}));
    EXPECT_TRUE(sources.Remove(10, 20));
    EXPECT_FALSE(sources.Remove(10, 20));
    EXPECT_EQ(sources.size(), 2u);
    for (int i = 0; sources.size() < kMostSources; ++i) ASSERT_TRUE(sources.Place({i, 200, {}}));
    EXPECT_FALSE(sources.Place({255, 255, {}}));
    EXPECT_TRUE(sources.Place({90, 10, {20, 5, 0}}));  // in place of one
    EXPECT_EQ(sources.size(), static_cast<std::size_t>(kMostSources));
}

// The barrier's slits are open rows of their width, centred as stated, in a
// wall of its thickness from its column on, the rest of the column closed.
TEST(Barrier, OpensItsSlitsAndClosesTheRest) {
    const struct {
        TBarrier barrier;
        std::vector<std::pair<int, int>> open;  // first and last open row
    } cases[] = {
        {{96, 2, 6, 30}, {{110, 115}, {140, 145}}},
        {{40, 1, 5, 0}, {{126, 130}}},
        {{40, 2, 4, 3}, {{125, 131}}},  // overlapping slits: one opening
        {{2, 1, 100, 0}, {{78, 177}}},
    };
    for (const auto& c : cases) {
        const TObstacleMask mask(BarrierRectangles(c.barrier));
        for (int y = 0; y < kFieldSize; ++y) {
            bool open = false;
            for (const auto& [first, last] : c.open) open = open || (y >= first && y <= last);
            for (int x = 0; x < kFieldSize; ++x) {
                const bool inWall = x >= c.barrier.x && x < c.barrier.x + kBarrierThickness;
                EXPECT_EQ(mask.Masked(x, y), inWall && !open)
                    << c.barrier.x << " " << c.barrier.slits << " " << c.barrier.width << " "
                    << c.barrier.spacing << " at " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace kt
