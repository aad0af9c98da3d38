/*
 * Drives a pond through view events (press, move, release, setting changes, ticks) and compares
 * its fields, settings and picture with values built independently. Positions arrive in view
 * pixels and are halved to cells. A drop is stamped into OldField at once, so it can be checked
 * there before a tick steps the water and exchanges the fields. The picture has its own timing: a
 * background change or a reset shows at once, an obstacle only after a tick.
 */
#include "pond/pond_events.h"

#include <gtest/gtest.h>

#include <climits>

#include "render/backgrounds.h"
#include "sim/drop.h"

namespace kt {
namespace {

THeightField DropField(int x, int y, int radius) {
    THeightField field{};
    StampDrop(field, x, y, radius, kDropAmplitude);
    return field;
}

TEST(CellOfView, HalvesTowardZero) {
    // Division truncates, so -3 gives -1, where an arithmetic shift would give -2.
    const int cases[][2] = {{-3, -1}, {-1, 0}, {0, 0}, {1, 0}, {511, 255}, {INT_MIN, INT_MIN / 2}};
    for (const auto& [view, cell] : cases) EXPECT_EQ(CellOfView(view), cell) << view;
}

TEST(PondEvents, StartAsTheControlsDo) {
    const TPondEvents events;
    EXPECT_EQ(events.Settings().strength, 20);
    EXPECT_EQ(events.Settings().damping, 2);
    EXPECT_FALSE(events.Settings().plainBackground);
    EXPECT_EQ(events.Settings().obstacle, omNone);
    EXPECT_FALSE(events.MouseHeld());
    EXPECT_EQ(events.Pond().Radius(), 20);
    EXPECT_EQ(events.Pond().Shown(), TexturedPicture());
}

TEST(PondEvents, PressAndDragDropAtTheHalvedPositionWhileHeld) {
    TPondEvents events;
    events.Move(100, 100);  // no button held: nothing
    EXPECT_EQ(events.Pond().OldField(), THeightField{});
    events.Press(201, 99);
    EXPECT_TRUE(events.MouseHeld());
    // 201 / 2 = 100 and 99 / 2 = 49; the radius is the starting strength, 20.
    EXPECT_EQ(events.Pond().OldField(), DropField(100, 49, 20));
    events.Release();
    events.Move(300, 300);
    EXPECT_EQ(events.Pond().OldField(), DropField(100, 49, 20));

    TPondEvents dragged;
    dragged.ChangeSettings(3, 2);
    dragged.Press(0, 60);
    dragged.Move(-3, 60);  // beyond the view's left edge: column -1
    // Both drops go into one field in the order of the events, because the second overlaps the
    // first: column -1 with radius 3 still reaches the field.
    THeightField expected = DropField(0, 30, 3);
    StampDrop(expected, -1, 30, 3, kDropAmplitude);
    EXPECT_EQ(dragged.Pond().OldField(), expected);
    EXPECT_EQ(dragged.Pond().CurField(), THeightField{});
}

TEST(PondEvents, SettingsAreClampedToTheEditorsRanges) {
    struct Case {
        int strength, damping, radius;
        float pondDamping;
    };
    // The last three rows lie out of range: strength is held to 1..50 and damping to 0..100 before
    // it becomes thousandths, so 101 gives 0.1.
    const Case cases[] = {{1, 0, 1, 0.0f},
                          {50, 100, 50, 0.1f},
                          {0, -5, 1, 0.0f},
                          {51, 101, 50, 0.1f},
                          {INT_MIN, INT_MAX, 1, 0.1f}};
    TPondEvents events;
    for (const Case& c : cases) {
        events.ChangeSettings(c.strength, c.damping);
        EXPECT_EQ(events.Pond().Radius(), c.radius) << c.strength;
        EXPECT_EQ(events.Pond().Damping(), c.pondDamping) << c.damping;
        EXPECT_EQ(events.Settings().strength, c.radius);
    }
}

TEST(PondEvents, ObstacleTakesEffectAtTheNextTick) {
    TPondEvents events;
    events.SetObstacle(omSquare);
    EXPECT_EQ(events.Pond().Shown(), TexturedPicture());
    events.Tick();
    // Cell (128, 128) lies in the square; a pixel takes four bytes.
    const std::uint8_t* inside = events.Pond().Shown().Row(128) + 4 * 128;
    // A channel holds at most 255, so this sum is reached only by pure white.
    EXPECT_EQ(inside[kRed] + inside[kGreen] + inside[kBlue], 3 * 255);
}

// A box already in the state asked for changes nothing: the waves stay shown.
TEST(PondEvents, BackgroundBoxChangesOnlyWhenItsStateDoes) {
    TPondEvents events;
    events.Press(256, 256);
    for (int i = 0; i < 5; ++i) events.Tick();
    const TPicture withWaves = events.Pond().Shown();
    events.SetPlainBackground(false);
    EXPECT_EQ(events.Pond().Shown(), withWaves);
    events.SetPlainBackground(true);
    EXPECT_EQ(events.Pond().Shown(), PlainPicture());
    EXPECT_EQ(events.Pond().Background(), PlainPicture());
    // Brings the waves back over the plain picture; without them a needless redraw of the
    // background would go unnoticed below.
    events.Tick();
    const TPicture plainWaves = events.Pond().Shown();
    events.SetPlainBackground(true);
    EXPECT_EQ(events.Pond().Shown(), plainWaves);
}

TEST(PondEvents, ResetTakesTheControlsAndCalmsTheWater) {
    TPondEvents events;
    events.ChangeSettings(7, 40);
    events.SetObstacle(omSlit);
    events.Press(100, 100);
    // The tick carries the drop into CurField and draws the slit, so the reset has both to remove.
    events.Tick();
    events.ResetWater();
    EXPECT_EQ(events.Pond().Radius(), 7);
    EXPECT_EQ(events.Pond().Damping(), 0.04f);
    EXPECT_EQ(events.Pond().CurField(), THeightField{});
    EXPECT_EQ(events.Pond().OldField(), THeightField{});
    EXPECT_EQ(events.Pond().Shown(), TexturedPicture());
}

}  // namespace
}  // namespace kt
