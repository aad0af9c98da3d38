// Each scenario command is the window's event of the same name.
#include "session/scenario_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kt {
namespace {

void ExpectSameState(const TSession& played, const TSession& direct) {
    EXPECT_EQ(played.Pond().CurField(), direct.Pond().CurField());
    EXPECT_EQ(played.Pond().OldField(), direct.Pond().OldField());
    EXPECT_EQ(played.Pond().Shown(), direct.Pond().Shown());
    EXPECT_EQ(played.Pond().Background(), direct.Pond().Background());
    EXPECT_EQ(played.Pond().Radius(), direct.Pond().Radius());
    EXPECT_EQ(played.Pond().Damping(), direct.Pond().Damping());
    EXPECT_EQ(played.Held(), direct.Held());
    EXPECT_EQ(played.Settings(), direct.Settings());
}

TEST(ScenarioPlayer, CommandsAreTheWindowsEvents) {
    TSession played;
    TScenarioPlayer(played).Run(
        ParseScenario("strength 9\ndamping 40\nstrength 12\nobstacle slit\n"
                      "press 101 200\nmove 150 -7\nrelease\nmove 300 300\ndrop 30 40 -50\n"
                      "step 7\nbackground plain\nbackground plain\nstep 2\nobstacle square\n"
                      "press 20 20\nstep\nreset\nbackground textured\nstep 3\n"
                      "tool walls\npress 60 60\nrelease\ntool drops\nstep 1\n"));

    TSession direct;
    direct.ChangeSettings(9, 2);
    direct.ChangeSettings(9, 40);  // a strength command keeps the damping, and so on
    direct.ChangeSettings(12, 40);
    direct.SetObstacle(omSlit);
    direct.PointerDown(kMousePointer, 101, 200);
    direct.PointerMove(kMousePointer, 150, -7);
    direct.PointerUp(kMousePointer);
    direct.PointerMove(kMousePointer, 300, 300);
    direct.DropAt(30, 40, -50);
    for (int i = 0; i < 7; ++i) direct.Tick();
    direct.SetPlainBackground(true);
    for (int i = 0; i < 2; ++i) direct.Tick();
    direct.SetObstacle(omSquare);
    direct.PointerDown(kMousePointer, 20, 20);
    direct.Tick();
    direct.ResetWater();
    direct.SetPlainBackground(false);
    for (int i = 0; i < 3; ++i) direct.Tick();
    // While drawing walls the same press draws instead of dropping.
    direct.SetTool(toolWalls);
    direct.PointerDown(kMousePointer, 60, 60);
    direct.PointerUp(kMousePointer);
    direct.SetTool(toolDrops);
    direct.Tick();
    ExpectSameState(played, direct);
    EXPECT_TRUE(played.Held());
    EXPECT_TRUE(std::ranges::equal(played.Pond().Walls().Cells(), direct.Pond().Walls().Cells()));
    EXPECT_TRUE(played.Pond().Walls().Wall(30, 30));
    EXPECT_EQ(played.Pond().Radius(), 12);
}

// Frames nobody takes are not composed, but every taken one is the tick's own.
TEST(ScenarioPlayer, SinksSeeEveryTickAndEverySaveInOrder) {
    std::vector<std::string> seen;
    TSession session;
    TPond direct;
    TScenarioPlayer(
        session,
        [&](std::uint64_t tick, const TPicture& frame) {
            direct.StepWave();
            EXPECT_EQ(frame, direct.Shown()) << tick;
            seen.push_back("tick " + std::to_string(tick));
        },
        {}, [&](const TCommand& save, const TSession&) { seen.push_back(save.path); })
        .Run(ParseScenario("save-frame a.png\nstep 2\nsave-fields b.bin\nstep 0\nstep\n"));
    EXPECT_EQ(seen, (std::vector<std::string>{"a.png", "tick 1", "tick 2", "b.bin", "tick 3"}));
}

// A run in pieces of any size plays what a whole run plays, progress
// reports and all, and says it is done only at the end.
TEST(ScenarioPlayer, RunInPiecesIsTheWholeRun) {
    const std::vector<TCommand> scenario = ParseScenario(
        "damping 0\ndrop 100 100\nstep 300\nobstacle slit\npress 20 30\n"
        "move 40 50\nstep 7\nrelease\nbackground plain\nstep 0\nstep 260\nreset\n"
        "drop 9 9 -30\nstep 3\n");
    std::vector<std::uint64_t> wholeReports;
    TSession whole;
    TScenarioPlayer(whole, {}, [&](std::uint64_t done) {
        wholeReports.push_back(done);
    }).Run(scenario);

    for (const std::uint64_t budget : {1, 2, 5, 64, 257, 1000}) {
        std::vector<std::uint64_t> reports;
        TSession pieces;
        TScenarioPlayer player(pieces, {}, [&](std::uint64_t done) { reports.push_back(done); });
        player.Start(scenario);
        std::uint64_t calls = 1;
        while (!player.Resume(budget)) ++calls;
        SCOPED_TRACE(budget);
        ExpectSameState(pieces, whole);
        EXPECT_EQ(reports, wholeReports);
        // No piece went past its budget: 14 commands and 570 ticks fit no fewer calls.
        EXPECT_GE(calls, (14 + 570 + budget - 1) / budget);
    }
}

}  // namespace
}  // namespace kt
