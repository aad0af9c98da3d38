// What raw input means: the pointers, their buttons and Shift, the view's
// keys and the controls, as the session decides it for every front-end.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "render/backgrounds.h"
#include "session/session.h"
#include "sim/drop.h"

namespace kt {
namespace {

// What a new session's scenario opens with, before any input. Written uses only its length, so it
// must stay as long as the text the session writes.
constexpr const char* kStartLines = "strength 20\ndamping 2\nbackground textured\nobstacle none\n";

// The field a single drop leaves on calm water, made with the simulation's own stamp, so the tests
// check where and how large a drop is and not its shape.
THeightField DropField(int x, int y, int radius) {
    THeightField field{};
    StampDrop(field, x, y, radius, kDropAmplitude);
    return field;
}

// Cuts the opening lines off by length without comparing them. Later changes are appended as lines
// of their own, so what is left is what the test's input wrote.
std::string Written(const TSession& session) {
    return session.Scenario().substr(std::string(kStartLines).size());
}

// Halving must truncate as C++ division does: -3 gives -1 and -1 gives 0, where an arithmetic
// shift would give -2 and -1.
TEST(CellOfView, HalvesTowardZero) {
    const int cases[][2] = {{-3, -1}, {-1, 0}, {0, 0}, {1, 0}, {511, 255}, {INT_MIN, INT_MIN / 2}};
    for (const auto& [view, cell] : cases) EXPECT_EQ(CellOfView(view), cell) << view;
}

TEST(Input, StartsAsTheControlsDo) {
    const TSession session;
    // Checked against the defaults and then against plain numbers, so a changed default fails here
    // too.
    EXPECT_EQ(session.Settings(), TSettings{});
    EXPECT_EQ(session.Settings().strength, 20);
    EXPECT_EQ(session.Settings().damping, 2);
    EXPECT_EQ(session.Settings().tool, toolDrops);
    EXPECT_FALSE(session.Held());
    EXPECT_EQ(session.Pond().Shown(), TexturedPicture());
    EXPECT_EQ(session.Cursor(), (std::array<int, 2>{128, 128}));
}

TEST(Input, PressAndDragDropAtTheHalvedPositionWhileHeld) {
    TSession session;
    session.PointerMove(kMousePointer, 100, 100);  // nothing held: nothing
    EXPECT_EQ(session.Pond().OldField(), THeightField{});
    // The right button and Shift drop as any press does while dropping.
    session.PointerDown(kMousePointer, 201, 99, TButton::Secondary, true);
    EXPECT_TRUE(session.Held());
    // View position 201, 99 halves to cell 100, 49; 20 is the strength a session starts with.
    EXPECT_EQ(session.Pond().OldField(), DropField(100, 49, 20));
    session.PointerUp(kMousePointer);
    session.PointerMove(kMousePointer, 300, 300);
    EXPECT_EQ(session.Pond().OldField(), DropField(100, 49, 20));

    TSession dragged;
    dragged.ChangeSettings(3, 2);
    dragged.PointerDown(kMousePointer, 0, 60);
    dragged.PointerMove(kMousePointer, -3, 60);  // beyond the view's left edge: column -1
    THeightField expected = DropField(0, 30, 3);
    // -3 halves to column -1, so the drop's centre lies off the field and only the part that
    // reaches the field is stamped. It adds to the first drop, as both touch the same cells.
    StampDrop(expected, -1, 30, 3, kDropAmplitude);
    EXPECT_EQ(dragged.Pond().OldField(), expected);
    // Drops go into the old field alone; the current one stays calm until a tick.
    EXPECT_EQ(dragged.Pond().CurField(), THeightField{});
}

// Sequences of raw input and the lines they write, which say what each one did.
TEST(Input, EachPressDropsDrawsOrErasesAsTheToolAndButtonSay) {
    // Each case runs on a new session and is judged by the scenario lines it leaves. Every case
    // has to let go of all it pressed, since the loop also checks that nothing is held at the end.
    struct TCase {
        const char* name;
        std::function<void(TSession&)> input;
        const char* written;
    };
    const TCase cases[] = {
        {"fingers: every one drops, the last one up releases",
         [](TSession& s) {
             s.PointerDown(7, 10, 10);
             s.PointerDown(8, 20, 20);
             s.PointerMove(8, 22, 22);
             // Finger 8 is still down, so this writes no release; the single release comes when
             // finger 8 lifts, and lifting it again adds nothing.
             s.PointerUp(7);
             s.PointerMove(7, 30, 30);  // up: nothing
             s.PointerUp(8);
             s.PointerUp(8);
         },
         "press 10 10\npress 20 20\nmove 22 22\nrelease\n"},
        {"drawing: the primary button walls, ticking the walls obstacle",
         [](TSession& s) {
             s.SetTool(toolWalls);
             // 200, 100 halves to cell 100, 50. The brush is 5 cells across without its corners:
             // columns 99 to 101 in row 48, 98 to 102 in rows 49 to 51, and 99 to 101 in row 52,
             // each written as left, top, right, bottom with both ends included.
             s.PointerDown(1, 200, 100);
             s.PointerUp(1);
         },
         "tool walls\nobstacle walls\nwall 99 48 101 48\nwall 98 49 102 51\nwall 99 52 101 52\n"},
        {"drawing: the secondary button and Shift erase",
         [](TSession& s) {
             s.Wall(0, 0, 255, 255);
             s.SetTool(toolWalls);
             s.PointerDown(1, 200, 100, TButton::Secondary);
             s.PointerUp(1);
             s.PointerDown(1, 20, 20, TButton::Primary, true);
             s.PointerUp(1);
         },
         "wall 0 0 255 255\ntool walls\nobstacle walls\n"
         "unwall 99 48 101 48\nunwall 98 49 102 51\nunwall 99 52 101 52\n"
         "unwall 9 8 11 8\nunwall 8 9 12 11\nunwall 9 12 11 12\n"},
        {"drawing: one pointer strokes at a time, others are left alone",
         [](TSession& s) {
             s.SetTool(toolWalls);
             s.PointerDown(1, 200, 100);
             // Pointer 1 owns the stroke until it lifts, so pointer 2 leaves no line for its
             // press, move or lift.
             s.PointerDown(2, 20, 20);
             s.PointerMove(2, 30, 30);
             s.PointerUp(2);
             s.PointerUp(1);
         },
         "tool walls\nobstacle walls\nwall 99 48 101 48\nwall 98 49 102 51\nwall 99 52 101 52\n"},
        {"the tool written only when it changes",
         [](TSession& s) {
             // Drops is the tool a session starts with, so this writes nothing.
             s.SetTool(toolDrops);
             s.SetTool(toolWalls);
             s.SetTool(toolWalls);
             s.SetTool(toolDrops);
         },
         "tool walls\ntool drops\n"},
        {"keys: Space presses at the cursor, arrows drag, Shift strides",
         [](TSession& s) {
             // The cursor moves in cells while the lines are in view positions, twice as large.
             // From 128, 128 Left gives 127, hence the press at 254 256; Down with Shift strides
             // 16 cells to row 144, hence 288.
             s.KeyDown(TViewKey::Left);
             s.KeyDown(TViewKey::Space);
             s.KeyDown(TViewKey::Space);  // its own repeat
             s.KeyDown(TViewKey::Enter);  // a second press key while one is held
             s.KeyDown(TViewKey::Down, true);
             // Enter still holds the press, so lifting Space releases nothing and the next arrow
             // drags on.
             s.KeyUp(TViewKey::Space);
             s.KeyDown(TViewKey::Right);
             s.KeyUp(TViewKey::Enter);
             s.KeyDown(TViewKey::Right);  // nothing held: only the cursor moves
         },
         "press 254 256\nmove 254 288\nmove 256 288\nrelease\n"},
        {"keys: the cursor stays on the field, and a lost focus lets go",
         [](TSession& s) {
             // Nine strides of 16 would go 144 cells up from row 128; the cursor stops at row 0.
             for (int i = 0; i < 9; ++i) s.KeyDown(TViewKey::Up, true);
             s.KeyDown(TViewKey::Enter);
             // Losing the keys releases the press, so the lift that follows must not write a
             // second release.
             s.LoseKeys();
             s.KeyUp(TViewKey::Enter);
         },
         "press 256 0\nrelease\n"},
        {"keys: Shift at the press erases while drawing",
         [](TSession& s) {
             s.Wall(0, 0, 255, 255);
             s.SetTool(toolWalls);
             // Shift counts at the press, and KeyUp takes no Shift at all. The cursor is still at
             // 128, 128, so the brush clears columns and rows 126 to 130 around it.
             s.KeyDown(TViewKey::Space, true);
             s.KeyUp(TViewKey::Space);
         },
         "wall 0 0 255 255\ntool walls\nobstacle walls\n"
         "unwall 127 126 129 126\nunwall 126 127 130 129\nunwall 127 130 129 130\n"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TSession session;
        test.input(session);
        EXPECT_EQ(Written(session), test.written);
        EXPECT_FALSE(session.Held());
    }
}

TEST(Input, KeysTakenAreTheViewsOwn) {
    TSession session;
    // The result tells the front-end whether the view used the key; a lift without its press is
    // left to others.
    EXPECT_FALSE(session.KeyUp(TViewKey::Space)) << "a key lifted that was never held";
    EXPECT_TRUE(session.KeyDown(TViewKey::Right, true));
    EXPECT_EQ(session.Cursor(), (std::array<int, 2>{128 + kCursorStride, 128}));
    // From 144 seven more strides reach 255, where the last is cut short, and the rest change
    // nothing.
    for (int i = 0; i < 20; ++i) session.KeyDown(TViewKey::Right, true);
    EXPECT_EQ(session.Cursor(), (std::array<int, 2>{255, 128}));
    EXPECT_TRUE(session.KeyDown(TViewKey::Enter));
    EXPECT_TRUE(session.Held());
    EXPECT_TRUE(session.KeyUp(TViewKey::Enter));
    EXPECT_FALSE(session.Held());
    // A view that takes a new session keeps its cursor where it was.
    TSession next;
    next.PlaceCursor(session.Cursor());
    EXPECT_EQ(next.Cursor(), session.Cursor());
    // A cursor from outside is clamped to the field on each axis, not refused.
    next.PlaceCursor({-5, 900});
    EXPECT_EQ(next.Cursor(), (std::array<int, 2>{0, 255}));
}

TEST(Input, SettingsAreClampedToTheEditorsRanges) {
    struct Case {
        int strength, damping, radius;
        float pondDamping;
    };
    // Strength is held to 1 to 50 and used as the drop's radius. Damping is held to 0 to 100 and
    // reaches the pond in thousandths, so 100 becomes 0.1. The INT_MIN and INT_MAX case needs the
    // clamp to come before any arithmetic that could overflow.
    const Case cases[] = {{1, 0, 1, 0.0f},
                          {50, 100, 50, 0.1f},
                          {0, -5, 1, 0.0f},
                          {51, 101, 50, 0.1f},
                          {INT_MIN, INT_MAX, 1, 0.1f}};
    TSession session;
    for (const Case& c : cases) {
        session.ChangeSettings(c.strength, c.damping);
        EXPECT_EQ(session.Pond().Radius(), c.radius) << c.strength;
        EXPECT_EQ(session.Pond().Damping(), c.pondDamping) << c.damping;
        EXPECT_EQ(session.Settings().strength, c.radius);
    }
}

TEST(Input, ObstacleTakesEffectAtTheNextTick) {
    TSession session;
    session.SetObstacle(omSquare);
    // Choosing the obstacle leaves the shown picture as it was; the tick below draws it.
    EXPECT_EQ(session.Pond().Shown(), TexturedPicture());
    session.Tick();
    // Four bytes to a pixel, so this is column 128 of row 128, inside the square. The channels add
    // up to 765 only if all three are 255, which is white.
    const std::uint8_t* inside = session.Pond().Shown().Row(128) + 4 * 128;
    EXPECT_EQ(inside[kRed] + inside[kGreen] + inside[kBlue], 3 * 255);
}

// A box already in the state asked for changes nothing: the waves stay shown.
TEST(Input, BackgroundBoxChangesOnlyWhenItsStateDoes) {
    TSession session;
    session.PointerDown(kMousePointer, 256, 256);
    for (int i = 0; i < 5; ++i) session.Tick();
    const TPicture withWaves = session.Pond().Shown();
    session.SetPlainBackground(false);
    EXPECT_EQ(session.Pond().Shown(), withWaves);
    session.SetPlainBackground(true);
    // A real change shows the bare new background at once, without waves; they come back with the
    // next tick, which is why plainWaves is taken after one.
    EXPECT_EQ(session.Pond().Shown(), PlainPicture());
    EXPECT_EQ(session.Pond().Background(), PlainPicture());
    session.Tick();
    const TPicture plainWaves = session.Pond().Shown();
    session.SetPlainBackground(true);
    EXPECT_EQ(session.Pond().Shown(), plainWaves);
}

TEST(Input, ResetKeepsTheControlsAndCalmsTheWater) {
    TSession session;
    session.ChangeSettings(7, 40);
    session.SetObstacle(omSlit);
    // A press and a tick first, so that there is water to calm when the reset comes.
    session.PointerDown(kMousePointer, 100, 100);
    session.Tick();
    session.ResetWater();
    EXPECT_EQ(session.Pond().Radius(), 7);
    EXPECT_EQ(session.Pond().Damping(), 0.04f);
    EXPECT_EQ(session.Pond().CurField(), THeightField{});
    EXPECT_EQ(session.Pond().OldField(), THeightField{});
    // The slit stays chosen but isn't in the picture yet, as obstacles are drawn by a tick.
    EXPECT_EQ(session.Pond().Shown(), TexturedPicture());
}

}  // namespace
}  // namespace kt
