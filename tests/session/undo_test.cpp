// Undo, redo, clearing the walls and redrawing while the timer stands: each
// is written as ordinary lines, so the scenario played on a fresh session is
// the session again, fields, walls and shown picture alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "render/backgrounds.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"
#include "sim/walls.h"

namespace kt {
namespace {

// A picture unlike both built-in ones.
TPicture Stripes(int width) {
    TPicture picture;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < TPicture::kBytesPerLine; ++x) {
            picture.Row(y)[x] = (x / width + y) % 2 ? 210 : 20;
        }
    }
    return picture;
}

// What undo brings back: the settings but the tool, the walls and the
// picture under the water.
struct TWork {
    TSettings settings;
    std::vector<bool> walls;
    std::string picture;
    TPicture background;
};

TWork WorkOf(const TSession& session) {
    const auto cells = session.Pond().Walls().Cells();
    return {session.Settings(),
            {cells.begin(), cells.end()},
            session.State().pictureName,
            session.Pond().Background()};
}

void ExpectSameWork(const TWork& a, const TWork& b) {
    EXPECT_EQ(a.settings.strength, b.settings.strength);
    EXPECT_EQ(a.settings.damping, b.settings.damping);
    EXPECT_EQ(a.settings.plainBackground, b.settings.plainBackground);
    EXPECT_EQ(a.settings.obstacle, b.settings.obstacle);
    EXPECT_TRUE(a.walls == b.walls);
    EXPECT_EQ(a.picture, b.picture);
    EXPECT_TRUE(a.background == b.background);
}

// The session's scenario, played on a fresh session with its pictures, is
// the same session: fields, walls, settings and the shown picture.
void ExpectReplaysAsItself(const TSession& session) {
    TSession played;
    TScenarioPlayer player(played);
    player.UsePictures(session.Pictures());
    player.Run(ParseScenario(session.Scenario()));
    EXPECT_TRUE(played.Pond().CurField() == session.Pond().CurField());
    EXPECT_TRUE(played.Pond().OldField() == session.Pond().OldField());
    EXPECT_TRUE(played.Pond().Shown() == session.Pond().Shown());
    EXPECT_TRUE(played.Pond().Background() == session.Pond().Background());
    EXPECT_EQ(played.Settings(), session.Settings());
    EXPECT_TRUE(std::ranges::equal(played.Pond().Walls().Cells(), session.Pond().Walls().Cells()));
    EXPECT_EQ(played.Scenario(), session.Scenario());
    // The state it saves shows the same picture too.
    TSession restored;
    TScenarioPlayer restoring(restored);
    restoring.UsePictures(session.Pictures());
    restoring.Run(ParseScenario(StateLine(session.State()) + "\n"));
    EXPECT_TRUE(restored.Pond().Shown() == session.Pond().Shown());
}

// Whether two pictures show the same: their blue, green and red bytes (the
// fourth byte of a pixel is not shown or saved).
bool SameColours(const TPicture& a, const TPicture& b) {
    for (std::size_t i = 0; i < a.Bytes().size(); ++i) {
        if (i % 4 != 3 && a.Bytes()[i] != b.Bytes()[i]) return false;
    }
    return true;
}

using TSteps = std::function<void(TSession&)>;

// Waves, walls and a picture to change things over.
void Busy(TSession& s) {
    s.DropAt(120, 110, 90);
    s.Tick(40);
    s.Wall(30, 30, 60, 34);
    s.Wall(200, 10, 203, 250);
}

struct TUndoCase {
    const char* name;
    TSteps before;  // from a fresh session
    TSteps step;    // one step to undo
};

const TUndoCase kUndoCases[] = {
    {"a stroke of the mouse, which ticked \"eigene Wände\"",
     [](TSession& s) {
         Busy(s);
         s.SetTool(toolWalls);
     },
     [](TSession& s) {
         s.PointerDown(kMousePointer, 40, 60);
         s.PointerMove(kMousePointer, 130, 70);
         s.Tick(3);  // ticks inside a stroke are no part of it
         s.PointerMove(kMousePointer, 420, 300);
         s.PointerUp(kMousePointer);
     }},
    {"an erasing stroke across walls",
     [](TSession& s) {
         Busy(s);
         s.SetObstacle(omWalls);
         s.SetTool(toolWalls);
     },
     [](TSession& s) {
         s.PointerDown(kMousePointer, 0, 64, TButton::Secondary);
         s.PointerMove(kMousePointer, 511, 64);
         s.PointerMove(kMousePointer, 400, 0);
         s.PointerUp(kMousePointer);
     }},
    {"a stroke of the keyboard's cursor",
     [](TSession& s) {
         Busy(s);
         s.SetTool(toolWalls);
     },
     [](TSession& s) {
         s.KeyDown(TViewKey::Space);
         for (int i = 0; i < 3; ++i) s.KeyDown(TViewKey::Left, true);
         s.KeyDown(TViewKey::Down, true);
         s.KeyUp(TViewKey::Space);
     }},
    {"clearing the walls", [](TSession& s) { Busy(s); }, [](TSession& s) { s.ClearWalls(); }},
    {"the obstacle", [](TSession& s) { Busy(s); }, [](TSession& s) { s.SetObstacle(omSlit); }},
    {"strength and damping", [](TSession& s) { Busy(s); },
     [](TSession& s) { s.ChangeSettings(44, 0); }},
    {"the plain background", [](TSession& s) { Busy(s); },
     [](TSession& s) { s.SetPlainBackground(true); }},
    {"a picture over the texture", [](TSession& s) { Busy(s); },
     [](TSession& s) { s.SetPicture("a.png", Stripes(4)); }},
    {"another picture over one",
     [](TSession& s) {
         Busy(s);
         s.SetPicture("a.png", Stripes(4));
     },
     [](TSession& s) { s.SetPicture("b.png", Stripes(9)); }},
    {"the texture over a picture",
     [](TSession& s) {
         s.SetPicture("a.png", Stripes(4));
         Busy(s);
     },
     [](TSession& s) { s.SetTexture(); }},
    {"a picture under the plain background",
     [](TSession& s) {
         Busy(s);
         s.SetPlainBackground(true);
     },
     [](TSession& s) { s.SetPicture("a.png", Stripes(4)); }},
};

// Each step undone brings back exactly what was before it, redone what was
// after it, and undoing it again the same; each is written as lines that
// play back as the session.
TEST(Undo, BringsBackWhatWasBeforeAndRedoesWhatWasAfter) {
    for (const TUndoCase& test : kUndoCases) {
        SCOPED_TRACE(test.name);
        TSession session;
        {
            const TSession::TNotUndoable setUp(session);
            test.before(session);
        }
        EXPECT_FALSE(session.CanUndo()) << "a step while changes make none";
        const TWork before = WorkOf(session);
        test.step(session);
        const TWork after = WorkOf(session);
        ASSERT_TRUE(session.CanUndo());
        EXPECT_FALSE(session.CanRedo());

        std::size_t written = session.Scenario().size();
        session.Undo();
        EXPECT_GT(session.Scenario().size(), written) << "an undo that wrote nothing";
        ExpectSameWork(WorkOf(session), before);
        EXPECT_FALSE(session.CanUndo());
        EXPECT_TRUE(session.CanRedo());
        ExpectReplaysAsItself(session);

        session.Tick(7);
        session.Redo();
        ExpectSameWork(WorkOf(session), after);
        EXPECT_TRUE(session.CanUndo());
        EXPECT_FALSE(session.CanRedo());
        ExpectReplaysAsItself(session);

        session.Undo();
        session.Redraw();
        ExpectSameWork(WorkOf(session), before);
        ExpectReplaysAsItself(session);
    }
}

// The walls an undo brings back are written as few rectangles, each
// changing only cells that differ, in the order of their top-left cells:
// clearing undone is the walls' rectangles.
TEST(Undo, WritesTheWallsThatDifferAsFewRectangles) {
    TSession session;
    session.Wall(10, 20, 40, 30);
    session.Wall(100, 5, 100, 250);
    session.ClearWalls();
    const std::size_t cleared = session.Scenario().size();
    session.Undo();
    EXPECT_EQ(session.Scenario().substr(cleared), "wall 100 5 100 250\nwall 10 20 40 30\n");
    session.Redo();
    EXPECT_EQ(session.Scenario().substr(cleared),
              "wall 100 5 100 250\nwall 10 20 40 30\nunwall 100 5 100 250\nunwall 10 20 40 30\n");
}

// Clearing is one line of the whole field, and nothing at all without walls.
TEST(Undo, ClearingTheWallsIsOneLine) {
    TSession session;
    const std::string start = session.Scenario();
    session.ClearWalls();
    EXPECT_EQ(session.Scenario(), start);
    EXPECT_FALSE(session.CanUndo());
    session.Wall(1, 2, 3, 4);
    session.Wall(250, 250, 300, 300);
    session.ClearWalls();
    EXPECT_EQ(session.Scenario(),
              start + "wall 1 2 3 4\nwall 250 250 300 300\nunwall 0 0 255 255\n");
    EXPECT_TRUE(std::ranges::none_of(session.Pond().Walls().Cells(), std::identity{}));
    EXPECT_TRUE(session.CanUndo());
}

// What makes a step and what does not, and which steps stay to undo and redo.
TEST(Undo, KeepsTheUsersWorkAsSteps) {
    struct TCase {
        const char* name;
        TSteps steps;
        bool canUndo, canRedo;
    };
    const TCase cases[] = {
        {"the water is no one's work",
         [](TSession& s) {
             s.DropAt(5, 5, 40);
             s.PointerDown(kMousePointer, 100, 100);
             s.PointerUp(kMousePointer);
             s.Tick(10);
             s.ResetWater();
             s.SetTool(toolWalls);
             s.SetTool(toolDrops);
             s.Redraw();
         },
         false, false},
        {"changes that change nothing",
         [](TSession& s) {
             s.ChangeSettings(20, 2);
             s.SetObstacle(omNone);
             s.SetTexture();
             s.ClearWalls();
             TScenarioPlayer(s).Run(ParseScenario("obstacle walls\ntool walls\n"));
             s.PointerDown(kMousePointer, -500, -500);  // a stroke off the field
             s.PointerUp(kMousePointer);
         },
         false, false},
        {"a stroke that ticked \"eigene Wände\" alone, undone",
         [](TSession& s) {
             s.SetTool(toolWalls);
             s.PointerDown(kMousePointer, -500, -500);
             s.PointerUp(kMousePointer);
             s.Undo();
         },
         false, true},
        {"a stroke held is not undone midway",
         [](TSession& s) {
             s.SetObstacle(omSquare);
             s.SetTool(toolWalls);
             s.PointerDown(kMousePointer, 100, 100);
         },
         false, false},
        {"a new step forgets the undone ones",
         [](TSession& s) {
             s.SetObstacle(omSquare);
             s.SetObstacle(omSlit);
             s.Undo();
             s.ChangeSettings(30, 2);
         },
         true, false},
        {"a played scenario's changes are its own",
         [](TSession& s) {
             TScenarioPlayer(s).Run(ParseScenario("obstacle slit\nwall 1 1 9 9\nstrength 9\n"));
         },
         false, false},
        {"a state opened forgets the steps before",
         [](TSession& s) {
             s.SetObstacle(omSquare);
             s.Undo();
             s.Restore(s.State(), nullptr);
         },
         false, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TSession session;
        test.steps(session);
        EXPECT_EQ(session.CanUndo(), test.canUndo);
        EXPECT_EQ(session.CanRedo(), test.canRedo);
        ExpectReplaysAsItself(session);
    }
}

// Undo reaches back kUndoSteps steps, in the order they were done.
TEST(Undo, ReachesBackABoundedNumberOfSteps) {
    TSession session;
    for (std::size_t i = 0; i < kUndoSteps + 10; ++i) {
        session.ChangeSettings(1 + static_cast<int>(i % 50), static_cast<int>(i % 101));
    }
    std::size_t undone = 0;
    while (session.CanUndo()) {
        session.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, kUndoSteps);
    EXPECT_EQ(session.Settings().strength, 10);  // as the 10th change left it
    EXPECT_EQ(session.Settings().damping, 9);
    while (session.CanRedo()) session.Redo();
    EXPECT_EQ(session.Settings().strength, 1 + static_cast<int>((kUndoSteps + 9) % 50));
    ExpectReplaysAsItself(session);
}

// What changes while the timer stands shows at once after a redraw: the
// frame the next tick would compose over the same water.
TEST(Redraw, ShowsAChangeWhileTheTimerStands) {
    struct TCase {
        const char* name;
        TSteps change;
    };
    const TCase cases[] = {
        {"an obstacle", [](TSession& s) { s.SetObstacle(omSquare); }},
        {"the plain background", [](TSession& s) { s.SetPlainBackground(true); }},
        {"walls drawn",
         [](TSession& s) {
             s.SetTool(toolWalls);
             s.PointerDown(kMousePointer, 20, 300);
             s.PointerMove(kMousePointer, 480, 310);
             s.PointerUp(kMousePointer);
         }},
        {"walls cleared", [](TSession& s) { s.ClearWalls(); }},
        {"a picture", [](TSession& s) { s.SetPicture("a.png", Stripes(5)); }},
        {"an undo", [](TSession& s) { s.Undo(); }},
        {"a reset", [](TSession& s) { s.ResetWater(); }},
    };
    for (const bool calm : {true, false}) {
        for (const TCase& test : cases) {
            SCOPED_TRACE(std::string(test.name) + (calm ? " over calm water" : " over waves"));
            TSession session;
            session.SetObstacle(omWalls);
            session.Wall(50, 50, 80, 200);
            if (!calm) {
                session.DropAt(128, 128, 120);
                session.Tick(60);
            }
            test.change(session);
            session.Redraw();
            EXPECT_TRUE(session.Pond().ShowsFrame());
            EXPECT_TRUE(SameColours(session.Pond().Shown(), session.Pond().Frame()));
            EXPECT_EQ(session.State().shown, TShownKind::Frame);
            if (calm) {
                // Calm water stays calm: the next tick's frame is the one shown.
                TSession ticked;
                TScenarioPlayer player(ticked);
                player.UsePictures(session.Pictures());
                std::string unredrawn = session.Scenario();
                ASSERT_TRUE(unredrawn.ends_with("\nredraw\n"));
                unredrawn.resize(unredrawn.size() - std::string("redraw\n").size());
                player.Run(ParseScenario(unredrawn + "step 1\n"));
                EXPECT_TRUE(ticked.Pond().Shown() == session.Pond().Shown());
            }
            ExpectReplaysAsItself(session);
            // Once shown, the frame is not drawn or written again.
            const std::string written = session.Scenario();
            session.Redraw();
            EXPECT_EQ(session.Scenario(), written);
        }
    }
}

// A redraw writes `redraw`, and only when its frame is not already shown;
// a drop lands in the older field and shows from the next tick.
TEST(Redraw, IsWrittenOnlyWhenItShowsSomethingNew) {
    TSession session;
    const std::string start = session.Scenario();
    session.Redraw();  // the texture without waves: not yet a frame
    session.Redraw();
    session.Tick(2);
    session.Redraw();
    session.DropAt(40, 40, 50);
    session.Redraw();
    session.SetObstacle(omSlit);
    session.Redraw();
    EXPECT_EQ(session.Scenario(), start + "redraw\nstep 2\ndrop 40 40 50\nobstacle slit\nredraw\n");
    EXPECT_EQ(ParseScenario("redraw\n").front().kind, TCommandKind::Redraw);
}

// The rectangles cover exactly the cells given, none twice, and as few as
// rows of equal runs make.
TEST(CoveringRectangles, CoverExactlyTheCellsGiven) {
    struct TCase {
        const char* name;
        std::vector<TCellRectangle> drawn;
        std::size_t rectangles;
    };
    const TCase cases[] = {
        {"none", {}, 0},
        {"a block", {{3, 4, 90, 60}}, 1},
        {"the whole field", {{0, 0, 255, 255}}, 1},
        {"an L", {{10, 10, 12, 40}, {10, 41, 50, 43}}, 2},
        {"two blocks side by side in the same rows", {{0, 0, 5, 5}, {10, 0, 15, 5}}, 2},
        {"a ring", {{20, 20, 40, 40}}, 4},  // less its middle, below
        {"a staircase", {{0, 0, 0, 0}, {0, 1, 1, 1}, {0, 2, 2, 2}}, 3},
        {"rows apart", {{7, 0, 9, 0}, {7, 2, 9, 2}}, 2},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TWalls walls;
        for (const TCellRectangle& r : test.drawn) walls.Set(r, true);
        if (std::string(test.name) == "a ring") walls.Set({25, 25, 35, 35}, false);
        std::vector<std::uint16_t> cells;
        for (std::size_t i = 0; i < kFieldCells; ++i) {
            if (walls.Cells()[i]) cells.push_back(static_cast<std::uint16_t>(i));
        }
        const std::vector<TCellRectangle> rectangles = CoveringRectangles(cells);
        EXPECT_EQ(rectangles.size(), test.rectangles);
        std::vector<int> covered(kFieldCells);
        for (const TCellRectangle& r : rectangles) {
            EXPECT_LE(r.x0, r.x1);
            EXPECT_LE(r.y0, r.y1);
            for (int y = r.y0; y <= r.y1; ++y) {
                for (int x = r.x0; x <= r.x1; ++x) ++covered[x + kFieldSize * y];
            }
        }
        for (std::size_t i = 0; i < kFieldCells; ++i) {
            ASSERT_EQ(covered[i], walls.Cells()[i] ? 1 : 0) << "cell " << i;
        }
    }
}

}  // namespace
}  // namespace kt
