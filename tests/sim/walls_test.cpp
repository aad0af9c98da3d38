#include "sim/walls.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>

#include "pond/pond.h"
#include "render/backgrounds.h"
#include "render/frame.h"
#include "sim/drop.h"
#include "sim/wave_step.h"

namespace kt {
namespace {

// --- Cells --------------------------------------------------------------------

// A rectangle covers the cells between its corners, both included, whichever
// corners are given in which order, and nothing outside the field; the mask
// is exactly the wall cells after every change.
TEST(Walls, RectanglesCoverTheirCellsClippedInAnyCornerOrder) {
    struct Case {
        const char* what;
        TCellRectangle rectangle;
        int left, top, right, bottom;  // the cells expected; left > right for none
    };
    const Case cases[] = {
        {"one cell", {7, 9, 7, 9}, 7, 9, 7, 9},
        {"top left to bottom right", {10, 20, 30, 25}, 10, 20, 30, 25},
        {"bottom right to top left", {30, 25, 10, 20}, 10, 20, 30, 25},
        {"top right to bottom left", {30, 20, 10, 25}, 10, 20, 30, 25},
        {"bottom left to top right", {10, 25, 30, 20}, 10, 20, 30, 25},
        {"over the left and top edges", {-5, -1, 3, 2}, 0, 0, 3, 2},
        {"over the right and bottom edges", {250, 253, 300, 256}, 250, 253, 255, 255},
        {"the whole 32-bit range", {INT_MAX, INT_MIN, INT_MIN, INT_MAX}, 0, 0, 255, 255},
        {"wholly left of the field", {-10, 5, -1, 9}, 1, 0, 0, -1},
        {"wholly below the field", {5, 256, 9, INT_MAX}, 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWalls walls;
        EXPECT_EQ(walls.Set(c.rectangle, true), c.left <= c.right);
        for (int y = 0; y < kFieldSize; ++y) {
            for (int x = 0; x < kFieldSize; ++x) {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                ASSERT_EQ(walls.Wall(x, y), inside) << x << "," << y;
                ASSERT_EQ(walls.Mask().Masked(x, y), inside) << x << "," << y;
            }
        }
        // Walling it again changes nothing; clearing it leaves no wall.
        EXPECT_FALSE(walls.Set(c.rectangle, true));
        EXPECT_EQ(walls.Set(c.rectangle, false), c.left <= c.right);
        EXPECT_EQ(walls.Mask().DistinctRows(), MaskOf(omNone).DistinctRows());
        EXPECT_TRUE(walls.Runs().empty());
    }
}

// The brush is the disc dx² + dy² <= 5 about its cell, wherever it lies.
TEST(Walls, BrushIsTheDiscOfRadiusTwo) {
    for (const auto& [cx, cy] : {std::array{100, 60}, std::array{0, 255}, std::array{-2, 3}}) {
        TWalls walls;
        for (const TCellRectangle& rectangle : BrushRectangles(cx, cy)) walls.Set(rectangle, true);
        for (int y = 0; y < kFieldSize; ++y) {
            for (int x = 0; x < kFieldSize; ++x) {
                const int dx = x - cx, dy = y - cy;
                ASSERT_EQ(walls.Wall(x, y), dx * dx + dy * dy <= 5) << x << "," << y;
            }
        }
    }
}

// The walk's cells are the rounded points k / n of the way, halves up, each a
// step along the longer axis from the one before; of a walk between far
// ends only the cells near the field are given, the same ones.
TEST(Walls, LineWalkTakesEveryRoundedCellBetweenItsEnds) {
    const auto rounded = [](std::int64_t numerator, std::int64_t denominator) {
        // floor(numerator / denominator + 1/2) for a positive denominator
        std::int64_t twice = 2 * numerator + denominator;
        return twice >= 0 ? twice / (2 * denominator)
                          : -((-twice + 2 * denominator - 1) / (2 * denominator));
    };
    std::mt19937 random(19);
    std::uniform_int_distribution<int> near(-40, 300);
    for (int i = 0; i < 400; ++i) {
        const int x0 = near(random), y0 = near(random), x1 = near(random), y1 = near(random);
        const int margin = i % 3;
        const std::int64_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        std::vector<std::array<int, 2>> expected;
        for (std::int64_t k = 0; k <= n; ++k) {
            const std::int64_t x = n == 0 ? x0 : x0 + rounded(k * (x1 - x0), n);
            const std::int64_t y = n == 0 ? y0 : y0 + rounded(k * (y1 - y0), n);
            if (x >= -margin && x <= 255 + margin && y >= -margin && y <= 255 + margin) {
                expected.push_back({static_cast<int>(x), static_cast<int>(y)});
            }
        }
        ASSERT_EQ(LineWalk(x0, y0, x1, y1, margin), expected)
            << x0 << "," << y0 << " to " << x1 << "," << y1 << " margin " << margin;
    }
    // Ends far out: the cells near the field of a walk along a diagonal.
    const auto far = LineWalk(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2, 2);
    ASSERT_EQ(far.size(), 260u);
    for (std::size_t i = 0; i < far.size(); ++i) {
        ASSERT_EQ(far[i], (std::array{static_cast<int>(i) - 2, static_cast<int>(i) - 2}));
    }
    EXPECT_EQ(LineWalk(5, 6, 5, 6, 0), (std::vector<std::array<int, 2>>{{5, 6}}));
    EXPECT_TRUE(LineWalk(-10, -10, -10, 500, 2).empty());
}

// --- Drawing ------------------------------------------------------------------

// Random walls at every density, reaching the field's edges: each wall cell
// is drawn white, or black where a 4-neighbour is no wall or lies outside;
// every other pixel and every fourth byte stays.
TEST(Walls, DrawnWhiteWithBlackWhereTheyBorderWater) {
    std::mt19937 random(7);
    for (const int rectangles : {1, 30, 400}) {
        TWalls walls;
        std::uniform_int_distribution<int> cell(-20, 275);
        for (int i = 0; i < rectangles; ++i) {
            const int x = cell(random), y = cell(random);
            walls.Set(
                {x, y, x + static_cast<int>(random() % 25), y - static_cast<int>(random() % 25)},
                i % 5 != 4);
        }
        TPicture before;
        for (int y = 0; y < kPictureSize; ++y) {
            for (int i = 0; i < TPicture::kBytesPerLine; ++i) {
                before.Row(y)[i] = static_cast<std::uint8_t>(random());
            }
        }
        TPicture drawn;
        drawn.CopyFrom(before);
        DrawWalls(walls, drawn.Rows());
        const auto wall = [&](int x, int y) {
            return x >= 0 && x < kFieldSize && y >= 0 && y < kFieldSize && walls.Wall(x, y);
        };
        for (int y = 0; y < kPictureSize; ++y) {
            for (int x = 0; x < kPictureSize; ++x) {
                const std::uint8_t* was = before.Row(y) + 4 * x;
                const std::uint8_t* is = drawn.Row(y) + 4 * x;
                ASSERT_EQ(is[3], was[3]);
                if (!wall(x, y)) {
                    ASSERT_TRUE(std::equal(is, is + 3, was)) << x << "," << y;
                    continue;
                }
                const bool edge =
                    !wall(x - 1, y) || !wall(x + 1, y) || !wall(x, y - 1) || !wall(x, y + 1);
                const std::uint8_t colour = edge ? 0 : 255;
                ASSERT_EQ(is[kBlue], colour) << x << "," << y;
                ASSERT_EQ(is[kGreen], colour) << x << "," << y;
                ASSERT_EQ(is[kRed], colour) << x << "," << y;
            }
        }
    }
}

// --- In the pond --------------------------------------------------------------

// A drawn copy of the square's mask steps the water exactly as the square
// does, tick after tick; the pictures differ only where the drawing does
// (the square's drawing stops a column and a row short of its mask).
TEST(Walls, ACopyOfTheSquareStepsAsTheSquare) {
    TPond square, drawn;
    square.SetObstacle(omSquare);
    EXPECT_TRUE(drawn.SetWalls({100, 100, 156, 156}, true));
    drawn.SetObstacle(omWalls);
    for (TPond* pond : {&square, &drawn}) {
        pond->DropAt(60, 128, kDropAmplitude);
        pond->DropAt(128, 128, -40);  // into the mask, where it stays
    }
    for (int tick = 0; tick < 400; ++tick) {
        square.StepWave(tick % 3 + 1);
        drawn.StepWave(tick % 3 + 1);
        ASSERT_EQ(drawn.CurField(), square.CurField()) << tick;
        ASSERT_EQ(drawn.OldField(), square.OldField()) << tick;
    }
    TPicture expected;
    expected.CopyFrom(square.Shown());
    DrawWalls(drawn.Walls(), expected.Rows());
    EXPECT_TRUE(drawn.Shown() == expected);
}

// Drawn walls stand in the water only while "eigene Wände" is in effect,
// from the next tick as any obstacle does, and stay through a reset and
// through other obstacles; a change shows at the next tick even in calm water.
TEST(Walls, TakeEffectOnlyAsTheChosenObstacleAndStayThroughReset) {
    TPond pond;
    pond.SetWalls({120, 0, 135, 255}, true);
    pond.DropAt(60, 128, kDropAmplitude);
    pond.StepWave(200);
    EXPECT_NE(GetCell(pond.CurField(), 128, 128), 0) << "no obstacle: the rings pass";

    pond.Reset();
    pond.SetObstacle(omWalls);
    pond.DropAt(60, 128, kDropAmplitude);
    pond.StepWave(200);
    for (int y = 0; y < kFieldSize; ++y) {
        for (int x = 120; x < kFieldSize; ++x) ASSERT_EQ(GetCell(pond.CurField(), x, y), 0);
    }
    EXPECT_EQ(pond.Shown().Row(50)[4 * 125 + kRed], 255) << "drawn over the frame";

    pond.Reset();
    EXPECT_TRUE(pond.Walls().Wall(125, 50));
    EXPECT_TRUE(pond.Shown() == pond.Background()) << "calm water shows no obstacle";
    pond.StepWave();
    EXPECT_TRUE(pond.Still());
    EXPECT_TRUE(pond.SetWalls({0, 0, 255, 255}, false));
    EXPECT_FALSE(pond.Still()) << "the changed walls are yet to be shown";
    pond.StepWave();
    EXPECT_TRUE(pond.Shown() == pond.Background());
}

// --- Pictures of one's own ----------------------------------------------------

// A picture takes the textured one's place, shown at once, the waves going on
// over it; the plain picture, when chosen, stays; the texture comes back.
TEST(OwnPicture, TakesTheTexturesPlaceAndLeavesThePlainOne) {
    TPicture own;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            std::uint8_t* p = own.Row(y) + 4 * x;
            p[kBlue] = static_cast<std::uint8_t>(x);
            p[kGreen] = static_cast<std::uint8_t>(y);
            p[kRed] = static_cast<std::uint8_t>(x ^ y);
            p[3] = 255;
        }
    }
    TPond pond;
    pond.DropAt(100, 100, kDropAmplitude);
    pond.StepWave(5);
    const THeightField waves = pond.CurField();
    pond.SetPicture(own);
    EXPECT_TRUE(pond.HasOwnPicture());
    EXPECT_TRUE(pond.Background() == own);
    EXPECT_TRUE(pond.Shown() == own);
    EXPECT_EQ(pond.CurField(), waves);

    pond.SelectBackground(true);
    EXPECT_TRUE(pond.Background() == PlainPicture());
    pond.SetTexture();
    pond.SetPicture(own);
    EXPECT_TRUE(pond.Background() == PlainPicture()) << "the plain picture stays";
    pond.Reset();
    pond.SelectBackground(false);
    EXPECT_TRUE(pond.Background() == own) << "and the picture is there when it is cleared";

    pond.SetTexture();
    EXPECT_FALSE(pond.HasOwnPicture());
    EXPECT_TRUE(pond.Background() == TexturedPicture());
    EXPECT_TRUE(pond.Shown() == TexturedPicture());
}

}  // namespace
}  // namespace kt
